// The network trainer of tools/nnue_train: the float model, its training by Adam on threads,
// quantisation into the network file and an integer forward pass over that file, which is
// the reference the engine's inference must agree with (docs/training.md).
//
// Model, for the side to move "us" and the other side "them":
//   acc_P = b + sum of W[f] over the features f active from P's view       (H floats)
//   out   = sum_i screlu(acc_us[i]) * w[i] + sum_i screlu(acc_them[i]) * w[H + i] + c
//   screlu(x) = clamp(x, 0, 1)^2,   predicted centipawns = out * SCALE
// Loss: (sigmoid(out) - target)^2 with target = lambda * result + (1 - lambda) *
// sigmoid(score / SCALE), everything from the side to move's view.
#pragma once

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "packed_board.h"

namespace nnue {

inline constexpr int INPUTS = 768;
inline constexpr int QA = 255;
inline constexpr int QB = 64;
inline constexpr double SCALE = 400.0;
// |weight| * QB stays at most 127, so clamp(acc) * out_w fits 16 bits in the engine, and a
// feature weight times QA stays far inside 16 bits.
inline constexpr float WEIGHT_CLIP = 1.98f;
inline constexpr int MAX_FEATURES = 32;

inline int FeatureIndex(int perspective, int colour, int type, int square) {
  const int rel_colour = colour == perspective ? 0 : 1;
  const int rel_square = perspective == WHITE ? square : square ^ 56;
  return (rel_colour * 6 + type - 1) * 64 + rel_square;
}

// The active features of a position from the side to move's view ([0]) and the other's ([1]).
struct Features {
  int count = 0;
  uint16_t index[2][MAX_FEATURES];
};

// With mirror set, the position is seen with files a-h swapped: the network does not see
// castling rights, so the mirror is as good a training position as the original.
inline void ExtractFeatures(const PackedBoard& b, Features* f, bool mirror = false) {
  const int us = PackedSideToMove(b);
  const int flip = mirror ? 7 : 0;
  f->count = 0;
  ForEachPackedPiece(b, [&](int square, int colour, int type) {
    if (f->count == MAX_FEATURES) return;
    square ^= flip;
    f->index[0][f->count] = static_cast<uint16_t>(FeatureIndex(us, colour, type, square));
    f->index[1][f->count] = static_cast<uint16_t>(FeatureIndex(us ^ 1, colour, type, square));
    ++f->count;
  });
}

inline double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// The target of a record, from the side to move's view.
inline float Target(const PackedBoard& b, float lambda) {
  const bool white = PackedSideToMove(b) == WHITE;
  const double score = white ? b.score : -b.score;
  const double result = white ? b.result / 2.0 : 1.0 - b.result / 2.0;
  return static_cast<float>(lambda * result + (1.0 - lambda) * Sigmoid(score / SCALE));
}

// The float parameters in one array, so that the optimiser sees one range:
//   W [INPUTS][H] | b [H] | w [2H] | c [1]
struct Network {
  int hidden = 0;
  std::vector<float> params;

  void Resize(int h) {
    hidden = h;
    params.assign(static_cast<size_t>(INPUTS) * h + h + 2 * h + 1, 0.0f);
  }
  float* W() { return params.data(); }
  float* B() { return params.data() + static_cast<size_t>(INPUTS) * hidden; }
  float* OutW() { return B() + hidden; }
  float& OutB() { return params.back(); }
  const float* W() const { return params.data(); }
  const float* B() const { return params.data() + static_cast<size_t>(INPUTS) * hidden; }
  const float* OutW() const { return B() + hidden; }
  float OutB() const { return params.back(); }
  size_t FeatureParams() const { return static_cast<size_t>(INPUTS) * hidden; }

  void Init(uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<float> feature(-0.1f, 0.1f);
    const float bound = 1.0f / std::sqrt(2.0f * static_cast<float>(hidden));
    std::uniform_real_distribution<float> out(-bound, bound);
    for (size_t i = 0; i < FeatureParams(); ++i) W()[i] = feature(rng);
    for (int i = 0; i < hidden; ++i) B()[i] = 0.0f;
    for (int i = 0; i < 2 * hidden; ++i) OutW()[i] = out(rng);
    OutB() = 0.0f;
  }
};

// acc[0] (us) and acc[1] (them) from scratch; returns out.
inline float Forward(const Network& net, const Features& f, float* acc0, float* acc1) {
  const int h = net.hidden;
  const float* __restrict w = net.W();
  std::copy(net.B(), net.B() + h, acc0);
  std::copy(net.B(), net.B() + h, acc1);
  for (int k = 0; k < f.count; ++k) {
    const float* __restrict r0 = w + static_cast<size_t>(f.index[0][k]) * h;
    const float* __restrict r1 = w + static_cast<size_t>(f.index[1][k]) * h;
    for (int i = 0; i < h; ++i) acc0[i] += r0[i];
    for (int i = 0; i < h; ++i) acc1[i] += r1[i];
  }
  const float* __restrict ow = net.OutW();
  float s0 = 0, s1 = 0;
  for (int i = 0; i < h; ++i) {
    const float x = std::min(std::max(acc0[i], 0.0f), 1.0f);
    s0 += x * x * ow[i];
  }
  for (int i = 0; i < h; ++i) {
    const float x = std::min(std::max(acc1[i], 0.0f), 1.0f);
    s1 += x * x * ow[h + i];
  }
  return s0 + s1 + net.OutB();
}

// Centipawns from the side to move's view, by the float model.
inline double EvaluateFloat(const Network& net, const PackedBoard& b) {
  Features f;
  ExtractFeatures(b, &f);
  std::vector<float> acc(2 * static_cast<size_t>(net.hidden));
  return Forward(net, f, acc.data(), acc.data() + net.hidden) * SCALE;
}

// ---------------------------------------------------------------------------------------------
// The network file (little-endian): "ZNN1", u32 version 1, inputs, hidden, output buckets 1,
// i16 W[INPUTS][H], i16 b[H], i16 w[2H], i32 c, u32 FNV-1a 32 of every byte before it.

struct QuantisedNetwork {
  int hidden = 0;
  std::vector<int16_t> w, b, out_w;
  int32_t out_b = 0;
};

inline uint32_t Fnv1a32(const uint8_t* data, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

inline uint64_t Fnv1a64(const uint8_t* data, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

inline int16_t Quantise16(double x, double scale) {
  return static_cast<int16_t>(std::clamp(std::lround(x * scale), -32767l, 32767l));
}

inline QuantisedNetwork Quantise(const Network& net) {
  QuantisedNetwork q;
  q.hidden = net.hidden;
  for (size_t i = 0; i < net.FeatureParams(); ++i) q.w.push_back(Quantise16(net.W()[i], QA));
  for (int i = 0; i < net.hidden; ++i) q.b.push_back(Quantise16(net.B()[i], QA));
  for (int i = 0; i < 2 * net.hidden; ++i) q.out_w.push_back(Quantise16(net.OutW()[i], QB));
  q.out_b = static_cast<int32_t>(std::lround(static_cast<double>(net.OutB()) * QA * QB));
  return q;
}

inline void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutI16(std::vector<uint8_t>* out, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  out->push_back(static_cast<uint8_t>(u));
  out->push_back(static_cast<uint8_t>(u >> 8));
}

inline std::vector<uint8_t> SerialiseNetwork(const QuantisedNetwork& q) {
  std::vector<uint8_t> out = {'Z', 'N', 'N', '1'};
  PutU32(&out, 1);
  PutU32(&out, INPUTS);
  PutU32(&out, static_cast<uint32_t>(q.hidden));
  PutU32(&out, 1);
  for (int16_t v : q.w) PutI16(&out, v);
  for (int16_t v : q.b) PutI16(&out, v);
  for (int16_t v : q.out_w) PutI16(&out, v);
  PutU32(&out, static_cast<uint32_t>(q.out_b));
  PutU32(&out, Fnv1a32(out.data(), out.size()));
  return out;
}

// The name a network file goes by: its content hash.
inline std::string NetworkFileName(const std::vector<uint8_t>& bytes) {
  char name[64];
  std::snprintf(name, sizeof name, "zarn-%012llx.nnue",
                static_cast<unsigned long long>(Fnv1a64(bytes.data(), bytes.size()) >> 16));
  return name;
}

// False, with why, for bytes that are no network of this format.
inline bool ParseNetwork(const std::vector<uint8_t>& bytes, QuantisedNetwork* q, std::string* why) {
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  auto i16 = [&](size_t at) { return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8); };
  if (bytes.size() < 24) return *why = "shorter than its header", false;
  if (std::memcmp(bytes.data(), "ZNN1", 4) != 0) return *why = "no ZNN1 magic", false;
  if (u32(4) != 1) return *why = "version is not 1", false;
  const uint32_t hidden = u32(12);
  if (u32(8) != INPUTS || u32(16) != 1 || hidden == 0 || hidden > 4096) return *why = "unknown shape", false;
  const size_t expect = 20 + 2 * (static_cast<size_t>(INPUTS) * hidden + hidden + 2 * hidden) + 8;
  if (bytes.size() != expect) return *why = "size does not match its shape", false;
  if (u32(expect - 4) != Fnv1a32(bytes.data(), expect - 4)) return *why = "checksum mismatch", false;
  q->hidden = static_cast<int>(hidden);
  size_t at = 20;
  q->w.resize(static_cast<size_t>(INPUTS) * hidden);
  for (int16_t& v : q->w) v = i16(at), at += 2;
  q->b.resize(hidden);
  for (int16_t& v : q->b) v = i16(at), at += 2;
  q->out_w.resize(2 * static_cast<size_t>(hidden));
  for (int16_t& v : q->out_w) v = i16(at), at += 2;
  q->out_b = static_cast<int32_t>(u32(at));
  return true;
}

// Rounding every output weight to the nearest step moves every position's output by much the
// same amount (the same hidden units are active in most positions): several centipawns on
// average, and as many again from position to position. So the output weights are rounded to
// fit the float model's outputs over sample positions instead: from the nearest steps, a
// weight is moved a step up or down while that lowers the squared error of the sample's
// centred outputs, the activations being the integer network's own (so the error of the
// feature layer's rounding is taken back too); then the output bias takes back the mean.
inline void FitOutputLayer(const Network& net, const PackedBoard* sample, size_t count, QuantisedNetwork* q) {
  if (count == 0) return;
  const int h = net.hidden, m = 2 * h;
  std::vector<float> a(count * static_cast<size_t>(m)), acc(2 * static_cast<size_t>(h));
  std::vector<double> t(count), mean_a(m, 0.0);
  double mean_t = 0;
  for (size_t n = 0; n < count; ++n) {
    Features f;
    ExtractFeatures(sample[n], &f);
    t[n] = Forward(net, f, acc.data(), acc.data() + h);
    mean_t += t[n];
    float* row = &a[n * m];
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < h; ++i) {
        int32_t v = q->b[i];
        for (int k = 0; k < f.count; ++k) v += q->w[static_cast<size_t>(f.index[side][k]) * h + i];
        const double x = std::clamp(v, 0, QA) / static_cast<double>(QA);
        row[side * h + i] = static_cast<float>(x * x);
      }
    for (int j = 0; j < m; ++j) mean_a[j] += row[j];
  }
  mean_t /= static_cast<double>(count);
  for (double& v : mean_a) v /= static_cast<double>(count);
  // Centred activations and error; r = A'e and G = A'A.
  std::vector<double> e(count), r(m, 0.0), g(static_cast<size_t>(m) * m, 0.0);
  std::vector<float> centred(m);
  for (size_t n = 0; n < count; ++n) {
    float* row = &a[n * m];
    double out = 0;
    for (int j = 0; j < m; ++j) {
      centred[j] = static_cast<float>(row[j] - mean_a[j]);
      out += centred[j] * (q->out_w[j] / static_cast<double>(QB));
    }
    e[n] = out - (t[n] - mean_t);
    for (int j = 0; j < m; ++j) {
      r[j] += centred[j] * e[n];
      double* gj = &g[static_cast<size_t>(j) * m];
      const double cj = centred[j];
      for (int k = 0; k < m; ++k) gj[k] += cj * centred[k];
    }
  }
  for (int sweep = 0; sweep < 8; ++sweep) {
    bool moved = false;
    for (int j = 0; j < m; ++j)
      for (int step : {1, -1}) {
        const int next = q->out_w[j] + step;
        if (next > 127 || next < -127) continue;
        const double d = step / static_cast<double>(QB);
        if (2 * d * r[j] + d * d * g[static_cast<size_t>(j) * m + j] >= 0) continue;
        q->out_w[j] = static_cast<int16_t>(next);
        for (int k = 0; k < m; ++k) r[k] += d * g[static_cast<size_t>(j) * m + k];
        moved = true;
      }
    if (!moved) break;
  }
  double bias = mean_t;
  for (int j = 0; j < m; ++j) bias -= mean_a[j] * (q->out_w[j] / static_cast<double>(QB));
  q->out_b = static_cast<int32_t>(std::lround(bias * QA * QB));
}

// The integer forward pass of the network file, in the engine's order of operations:
//   v = sum clamp(acc_us, 0, QA)^2 * w[i] + sum clamp(acc_them, 0, QA)^2 * w[H + i]
//   cp = (v / QA + c) * SCALE / (QA * QB)
// Side to move's centipawns. overflow, when given, is set when an accumulator leaves int16.
inline int EvaluateQuantised(const QuantisedNetwork& q, const PackedBoard& b, bool* overflow = nullptr) {
  Features f;
  ExtractFeatures(b, &f);
  const int h = q.hidden;
  int64_t v = 0;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < h; ++i) {
      int32_t acc = q.b[i];
      for (int k = 0; k < f.count; ++k) acc += q.w[static_cast<size_t>(f.index[side][k]) * h + i];
      if (overflow && (acc > 32767 || acc < -32768)) *overflow = true;
      const int64_t x = std::clamp(acc, 0, QA);
      v += x * x * q.out_w[side * h + i];
    }
  }
  return static_cast<int>((v / QA + q.out_b) * static_cast<int64_t>(SCALE) / (QA * QB));
}

// ---------------------------------------------------------------------------------------------
// Training.

struct TrainOptions {
  int threads = 1;
  int batch = 16384;
  float lambda = 0.5f;
  float lr = 0.001f;
  float beta1 = 0.9f;
  float beta2 = 0.999f;
  float eps = 1e-8f;
  // Decoupled weight decay of the weights (not the biases), per step: p -= lr * decay * p.
  float weight_decay = 0.0f;
  // Trains on each position or its mirror (files swapped), chosen afresh at every step.
  bool mirror = false;
};

// Runs fn(t) for t = 0 .. n-1 on n threads (the caller's thread being t = 0) and waits.
class ThreadTeam {
 public:
  explicit ThreadTeam(int n) : n_(n) {
    for (int t = 1; t < n; ++t) threads_.emplace_back([this, t] { Loop(t); });
  }
  ~ThreadTeam() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      ++generation_;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int size() const { return n_; }
  void Run(const std::function<void(int)>& fn) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &fn;
      pending_ = n_ - 1;
      ++generation_;
    }
    wake_.notify_all();
    fn(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  void Loop(int t) {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        if (quit_) return;
        job = job_;
      }
      (*job)(t);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
  int n_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  uint64_t generation_ = 0;
  int pending_ = 0;
  bool quit_ = false;
};

// Adam over the network, with the gradient of each thread kept apart and summed in a fixed
// order, so a run is repeatable for a given thread count. Rows of W that no position of a
// batch touched are skipped (their gradient is zero): the sparse update.
class Trainer {
 public:
  Trainer(Network* net, const TrainOptions& opt)
      : net_(net), opt_(opt), team_(opt.threads), m_(net->params.size()), v_(net->params.size()) {
    const size_t n = net->params.size();
    for (int t = 0; t < opt.threads; ++t) {
      grads_.emplace_back(n, 0.0f);
      touched_.emplace_back(INPUTS, 0);
      scratch_.emplace_back(4 * static_cast<size_t>(net->hidden), 0.0f);
    }
  }

  std::vector<float>& m() { return m_; }
  std::vector<float>& v() { return v_; }
  int64_t& step() { return step_; }
  void SetLearningRate(float lr) { opt_.lr = lr; }

  // One Adam step on the batch; returns the sum of its losses.
  double Step(const PackedBoard* const* batch, int count) {
    const int threads = team_.size();
    std::vector<double> loss(threads, 0.0);
    team_.Run([&](int t) {
      const int lo = static_cast<int>(static_cast<int64_t>(count) * t / threads);
      const int hi = static_cast<int>(static_cast<int64_t>(count) * (t + 1) / threads);
      loss[t] = Backward(t, batch + lo, hi - lo, lo, 1.0f / static_cast<float>(count));
    });
    ++step_;
    const float correction1 = 1.0f - std::pow(opt_.beta1, static_cast<float>(step_));
    const float correction2 = 1.0f - std::pow(opt_.beta2, static_cast<float>(step_));
    const float lr = opt_.lr * std::sqrt(correction2) / correction1;
    const int h = net_->hidden;
    team_.Run([&](int t) {
      // Rows of W first, shared out by row, then the small tail on the last thread.
      const int row_lo = INPUTS * t / threads, row_hi = INPUTS * (t + 1) / threads;
      for (int row = row_lo; row < row_hi; ++row) {
        bool any = false;
        for (int u = 0; u < threads; ++u) any |= touched_[u][row] != 0;
        if (!any) continue;
        for (int u = 0; u < threads; ++u) touched_[u][row] = 0;
        Update(static_cast<size_t>(row) * h, static_cast<size_t>(row + 1) * h, lr, true);
      }
      if (t == threads - 1) {
        const size_t tail = net_->FeatureParams();
        Update(tail, tail + h, lr, false);
        Update(tail + h, tail + 3 * static_cast<size_t>(h), lr, true);
        Update(tail + 3 * static_cast<size_t>(h), net_->params.size(), lr, false);
      }
    });
    double total = 0;
    for (double l : loss) total += l;
    return total;
  }

  // Sums of the losses over the records, forward only: against the blended target, and
  // against each of its parts alone, which compare runs of different lambdas.
  struct Losses {
    double blend = 0, score = 0, result = 0;
  };
  Losses Loss(const PackedBoard* records, size_t count) {
    const int threads = team_.size();
    std::vector<Losses> loss(threads);
    team_.Run([&](int t) {
      const size_t lo = count * t / threads, hi = count * (t + 1) / threads;
      float* acc = scratch_[t].data();
      Features f;
      Losses sum;
      for (size_t i = lo; i < hi; ++i) {
        ExtractFeatures(records[i], &f);
        const double p = Sigmoid(Forward(*net_, f, acc, acc + net_->hidden));
        const double e = p - Target(records[i], opt_.lambda);
        const double es = p - Target(records[i], 0.0f), er = p - Target(records[i], 1.0f);
        sum.blend += e * e;
        sum.score += es * es;
        sum.result += er * er;
      }
      loss[t] = sum;
    });
    Losses total;
    for (const Losses& l : loss) total.blend += l.blend, total.score += l.score, total.result += l.result;
    return total;
  }

 private:
  // first: the index of batch[0] in the whole batch, so the mirror choice of a position
  // depends on the step and its place only, not on the thread count.
  double Backward(int t, const PackedBoard* const* batch, int count, int first, float scale) {
    const int h = net_->hidden;
    float* __restrict acc0 = scratch_[t].data();
    float* __restrict acc1 = acc0 + h;
    float* __restrict g0 = acc1 + h;
    float* __restrict g1 = g0 + h;
    float* __restrict grad = grads_[t].data();
    float* __restrict grad_b = grad + net_->FeatureParams();
    float* __restrict grad_ow = grad_b + h;
    const float* __restrict ow = net_->OutW();
    uint8_t* touched = touched_[t].data();
    Features f;
    double loss = 0;
    for (int n = 0; n < count; ++n) {
      const PackedBoard& b = *batch[n];
      ExtractFeatures(b, &f, opt_.mirror && MirrorBit(step_, first + n));
      const float out = Forward(*net_, f, acc0, acc1);
      const float p = static_cast<float>(Sigmoid(out));
      const float e = p - Target(b, opt_.lambda);
      loss += static_cast<double>(e) * e;
      const float g = 2.0f * e * p * (1.0f - p) * scale;
      grad[net_->params.size() - 1] += g;
      // Branch-free, so that the loops vectorise; the clamp passes no gradient outside (0, 1).
      for (int i = 0; i < h; ++i) {
        const float a = acc0[i];
        const float x = std::min(std::max(a, 0.0f), 1.0f);
        grad_ow[i] += g * x * x;
        g0[i] = a < 1.0f ? 2.0f * g * ow[i] * x : 0.0f;
      }
      for (int i = 0; i < h; ++i) {
        const float a = acc1[i];
        const float x = std::min(std::max(a, 0.0f), 1.0f);
        grad_ow[h + i] += g * x * x;
        g1[i] = a < 1.0f ? 2.0f * g * ow[h + i] * x : 0.0f;
      }
      for (int i = 0; i < h; ++i) grad_b[i] += g0[i] + g1[i];
      for (int k = 0; k < f.count; ++k) {
        const int r0 = f.index[0][k], r1 = f.index[1][k];
        touched[r0] = touched[r1] = 1;
        float* __restrict w0 = grad + static_cast<size_t>(r0) * h;
        for (int i = 0; i < h; ++i) w0[i] += g0[i];
        float* __restrict w1 = grad + static_cast<size_t>(r1) * h;
        for (int i = 0; i < h; ++i) w1[i] += g1[i];
      }
    }
    return loss;
  }

  static bool MirrorBit(int64_t step, int index) {
    uint64_t x = static_cast<uint64_t>(step) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(index);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return (x >> 17) & 1;
  }

  void Update(size_t lo, size_t hi, float lr, bool clip) {
    const int threads = team_.size();
    const float decay = opt_.lr * opt_.weight_decay;
    float* __restrict p = net_->params.data();
    float* __restrict m = m_.data();
    float* __restrict v = v_.data();
    for (size_t j = lo; j < hi; ++j) {
      float g = 0;
      for (int u = 0; u < threads; ++u) {
        g += grads_[u][j];
        grads_[u][j] = 0.0f;
      }
      m[j] = opt_.beta1 * m[j] + (1.0f - opt_.beta1) * g;
      v[j] = opt_.beta2 * v[j] + (1.0f - opt_.beta2) * g * g;
      float x = p[j] - lr * m[j] / (std::sqrt(v[j]) + opt_.eps);
      if (clip) x = std::clamp(x - decay * p[j], -WEIGHT_CLIP, WEIGHT_CLIP);
      p[j] = x;
    }
  }

  Network* net_;
  TrainOptions opt_;
  ThreadTeam team_;
  std::vector<std::vector<float>> grads_;
  std::vector<std::vector<uint8_t>> touched_;
  std::vector<std::vector<float>> scratch_;
  std::vector<float> m_, v_;
  int64_t step_ = 0;
};

}  // namespace nnue
