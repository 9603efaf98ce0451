// The fitting part of tools/tune, kept apart so that the tests can run it on data of their own.
//
// Each position is stored as the counts of its weights (EvalTrace, compacted), so that the
// score is a cheap function of the weights: the tuner never runs the engine while it fits.
// The model is the tapered evaluation's arithmetic in floating point:
//   mg = sum of count * mg weight - king-danger share, eg likewise
//   score = (mg * phase + eg * scale / 64 * (PHASE_MAX - phase)) / PHASE_MAX
// where a king whose danger units d sum above zero costs d * d / KD_MG_DIVISOR in the
// middle game and d / KD_EG_DIVISOR in the end game, and the scale is the one for the side
// that leads in the end game. The loss is the mean square distance between the result and
// sigmoid(K * score) = 1 / (1 + 10^(-K * score / 400)).
#pragma once

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "eval/tapered.h"
#include "eval/weights.h"

namespace tuner {

struct Term {
  uint16_t index;  // into the pair weights
  int16_t count;
};

struct DangerTerm {
  uint8_t side;   // whose king
  uint8_t index;  // into the danger weights
  int16_t count;
};

struct Entry {
  uint32_t first_term;
  uint16_t term_count;
  uint32_t danger_first;
  uint8_t danger_count;
  uint8_t phase;
  uint8_t scale[2];  // [side leading in the end game]
  float result;      // White's: 1, 0.5 or 0
};

// The positions, and the layout: pair_count pair weights, danger_count danger weights.
struct DataSet {
  int pair_count = 0;
  int danger_count = 0;
  int phase_max = PHASE_MAX;
  double kd_mg_divisor = KD_MG_DIVISOR;
  double kd_eg_divisor = KD_EG_DIVISOR;
  std::vector<Entry> entries;
  std::vector<Term> terms;
  std::vector<DangerTerm> danger_terms;

  void Add(const std::vector<Term>& t, const std::vector<DangerTerm>& d, int phase, int scale_white, int scale_black,
           float result) {
    Entry e{};
    e.first_term = static_cast<uint32_t>(terms.size());
    e.term_count = static_cast<uint16_t>(t.size());
    e.danger_first = static_cast<uint32_t>(danger_terms.size());
    e.danger_count = static_cast<uint8_t>(d.size());
    e.phase = static_cast<uint8_t>(phase);
    e.scale[0] = static_cast<uint8_t>(scale_white);
    e.scale[1] = static_cast<uint8_t>(scale_black);
    e.result = result;
    terms.insert(terms.end(), t.begin(), t.end());
    danger_terms.insert(danger_terms.end(), d.begin(), d.end());
    entries.push_back(e);
  }

  // Appends the positions of other (of the same layout).
  void Append(const DataSet& other) {
    const uint32_t term_base = static_cast<uint32_t>(terms.size());
    const uint32_t danger_base = static_cast<uint32_t>(danger_terms.size());
    for (Entry e : other.entries) {
      e.first_term += term_base;
      e.danger_first += danger_base;
      entries.push_back(e);
    }
    terms.insert(terms.end(), other.terms.begin(), other.terms.end());
    danger_terms.insert(danger_terms.end(), other.danger_terms.begin(), other.danger_terms.end());
  }
};

// The weights being fitted: pairs as mg, eg; danger weights as plain values.
struct Weights {
  std::vector<double> mg, eg, danger;
};

// The engine's table (eval/tuned_weights.h or another of its layout) as tuner weights.
inline Weights WeightsFromTable(const int32_t* table) {
  Weights w;
  for (int i = 0; i < KD_FIRST; ++i) {
    w.mg.push_back(MgOf(table[i]));
    w.eg.push_back(EgOf(table[i]));
  }
  for (int i = 0; i < KD_COUNT; ++i) w.danger.push_back(table[KD_FIRST + i]);
  return w;
}

// One traced position into set, whose layout is the engine's.
inline void AddTrace(const EvalTrace& trace, float result, DataSet* set) {
  std::vector<Term> terms;
  std::vector<DangerTerm> danger;
  for (int i = 0; i < KD_FIRST; ++i)
    if (trace.coef[i]) terms.push_back({static_cast<uint16_t>(i), trace.coef[i]});
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < KD_COUNT; ++i)
      if (trace.danger[side][i])
        danger.push_back({static_cast<uint8_t>(side), static_cast<uint8_t>(i), trace.danger[side][i]});
  set->pair_count = KD_FIRST;
  set->danger_count = KD_COUNT;
  set->Add(terms, danger, trace.phase, trace.scale[0], trace.scale[1], result);
}

inline double Sigmoid(double k, double score) { return 1.0 / (1.0 + std::exp(-k * score * (2.302585092994046 / 400.0))); }

// The parts of one position's score that the gradient needs.
struct Parts {
  double mg, eg, scale, danger[2];
};

inline double Score(const DataSet& set, const Entry& e, const Weights& w, Parts* parts) {
  double mg = 0, eg = 0;
  const Term* t = &set.terms[e.first_term];
  for (int i = 0; i < e.term_count; ++i) {
    mg += t[i].count * w.mg[t[i].index];
    eg += t[i].count * w.eg[t[i].index];
  }
  double d[2] = {0, 0};
  const DangerTerm* dt = &set.danger_terms[e.danger_first];
  for (int i = 0; i < e.danger_count; ++i) d[dt[i].side] += dt[i].count * w.danger[dt[i].index];
  for (int side = 0; side < 2; ++side) {
    if (d[side] <= 0) continue;
    const double sign = side == 0 ? 1.0 : -1.0;
    mg -= sign * d[side] * d[side] / set.kd_mg_divisor;
    eg -= sign * d[side] / set.kd_eg_divisor;
  }
  const double scale = e.scale[eg > 0 ? 0 : 1] / 64.0;
  if (parts) *parts = Parts{mg, eg, scale, {d[0], d[1]}};
  return (mg * e.phase + eg * scale * (set.phase_max - e.phase)) / set.phase_max;
}

// The number of slices the entries are cut into: one per thread, one for small sets.
inline int SliceCount(size_t n, int threads) { return threads > 1 && n >= 1024 ? threads : 1; }

// Runs f(slice, begin, end) over SliceCount slices of n entries, a thread each, and waits.
template <class F>
void Parallel(size_t n, int threads, F f) {
  const int slices = SliceCount(n, threads);
  if (slices == 1) {
    f(0, size_t{0}, n);
    return;
  }
  std::vector<std::thread> pool;
  for (int i = 0; i < slices; ++i) pool.emplace_back([=, &f] { f(i, n * i / slices, n * (i + 1) / slices); });
  for (std::thread& t : pool) t.join();
}

inline double Loss(const DataSet& set, const Weights& w, double k, int threads) {
  const size_t n = set.entries.size();
  std::vector<double> sums(static_cast<size_t>(SliceCount(n, threads)), 0.0);
  Parallel(n, threads, [&](int slice, size_t begin, size_t end) {
    double s = 0;
    for (size_t i = begin; i < end; ++i) {
      const Entry& e = set.entries[i];
      const double err = e.result - Sigmoid(k, Score(set, e, w, nullptr));
      s += err * err;
    }
    sums[static_cast<size_t>(slice)] = s;
  });
  double total = 0;
  for (double s : sums) total += s;
  return n ? total / static_cast<double>(n) : 0.0;
}

// The K with the least loss for fixed weights: golden-section search on [lo, hi].
inline double FitK(const DataSet& set, const Weights& w, int threads, double lo = 0.1, double hi = 4.0) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = lo, b = hi;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = Loss(set, w, c, threads), fd = Loss(set, w, d, threads);
  for (int i = 0; i < 60 && b - a > 1e-5; ++i) {
    if (fc < fd) {
      b = d, d = c, fd = fc, c = b - g * (b - a), fc = Loss(set, w, c, threads);
    } else {
      a = c, c = d, fc = fd, d = a + g * (b - a), fd = Loss(set, w, d, threads);
    }
  }
  return (a + b) / 2;
}

// The gradient of the loss, summed over the entries (not yet divided by their number).
inline void Gradient(const DataSet& set, const Weights& w, double k, int threads, Weights* grad) {
  const size_t n = set.entries.size();
  std::vector<Weights> parts(static_cast<size_t>(SliceCount(n, threads)));
  for (Weights& g : parts) {
    g.mg.assign(w.mg.size(), 0.0);
    g.eg.assign(w.eg.size(), 0.0);
    g.danger.assign(w.danger.size(), 0.0);
  }
  const double ln10 = std::log(10.0);
  Parallel(n, threads, [&](int slice, size_t begin, size_t end) {
    Weights& g = parts[static_cast<size_t>(slice)];
    for (size_t i = begin; i < end; ++i) {
      const Entry& e = set.entries[i];
      Parts p;
      const double s = Sigmoid(k, Score(set, e, w, &p));
      // d loss / d score, then the score's share of each half.
      const double dl = -2.0 * (e.result - s) * s * (1 - s) * k * ln10 / 400.0;
      const double dmg = dl * e.phase / set.phase_max;
      const double deg = dl * p.scale * (set.phase_max - e.phase) / set.phase_max;
      const Term* t = &set.terms[e.first_term];
      for (int j = 0; j < e.term_count; ++j) {
        g.mg[t[j].index] += dmg * t[j].count;
        g.eg[t[j].index] += deg * t[j].count;
      }
      const DangerTerm* dt = &set.danger_terms[e.danger_first];
      for (int j = 0; j < e.danger_count; ++j) {
        const double d = p.danger[dt[j].side];
        if (d <= 0) continue;
        const double sign = dt[j].side == 0 ? 1.0 : -1.0;
        const double dd = -sign * (dmg * 2 * d / set.kd_mg_divisor + deg / set.kd_eg_divisor);
        g.danger[dt[j].index] += dd * dt[j].count;
      }
    }
  });
  *grad = parts[0];
  for (size_t p = 1; p < parts.size(); ++p)
    for (size_t i = 0; i < w.mg.size(); ++i) {
      grad->mg[i] += parts[p].mg[i];
      grad->eg[i] += parts[p].eg[i];
    }
  for (size_t p = 1; p < parts.size(); ++p)
    for (size_t i = 0; i < w.danger.size(); ++i) grad->danger[i] += parts[p].danger[i];
}

struct AdamSettings {
  int epochs = 2000;
  double rate = 1.0;  // centipawns per step at the start (danger units alike)
  double beta1 = 0.9;
  double beta2 = 0.999;
  double final_rate_share = 0.1;  // the rate falls linearly to this share of itself
  // Indexes of the engine's table (0 .. WEIGHT_COUNT - 1) left as they are; empty: none.
  std::vector<bool> fixed;
};

// Fits the weights for fixed K by Adam on full-batch gradients. report(epoch, loss) is called
// every report_every epochs (0: never).
template <class Report>
void Fit(const DataSet& set, Weights* w, double k, const AdamSettings& a, int threads, int report_every,
         Report report) {
  auto zeros = [](const std::vector<double>& v) { return std::vector<double>(v.size(), 0.0); };
  Weights m{zeros(w->mg), zeros(w->eg), zeros(w->danger)};
  Weights v = m;
  const double n = static_cast<double>(set.entries.size() ? set.entries.size() : 1);
  auto step = [&](std::vector<double>& x, std::vector<double>& gm, std::vector<double>& gv,
                  const std::vector<double>& g, double rate, double c1, double c2, size_t first) {
    for (size_t i = 0; i < x.size(); ++i) {
      if (g[i] == 0 && gv[i] == 0) continue;  // a weight no position uses stays where it is
      if (first + i < a.fixed.size() && a.fixed[first + i]) continue;
      const double gi = g[i] / n;
      gm[i] = a.beta1 * gm[i] + (1 - a.beta1) * gi;
      gv[i] = a.beta2 * gv[i] + (1 - a.beta2) * gi * gi;
      x[i] -= rate * (gm[i] / c1) / (std::sqrt(gv[i] / c2) + 1e-12);
    }
  };
  Weights grad;
  for (int epoch = 1; epoch <= a.epochs; ++epoch) {
    Gradient(set, *w, k, threads, &grad);
    const double progress = a.epochs > 1 ? (epoch - 1.0) / (a.epochs - 1.0) : 0.0;
    const double rate = a.rate * (1.0 - (1.0 - a.final_rate_share) * progress);
    const double c1 = 1 - std::pow(a.beta1, epoch), c2 = 1 - std::pow(a.beta2, epoch);
    step(w->mg, m.mg, v.mg, grad.mg, rate, c1, c2, 0);
    step(w->eg, m.eg, v.eg, grad.eg, rate, c1, c2, 0);
    step(w->danger, m.danger, v.danger, grad.danger, rate, c1, c2, KD_FIRST);
    if (report_every > 0 && (epoch % report_every == 0 || epoch == a.epochs)) report(epoch, Loss(set, *w, k, threads));
  }
}

}  // namespace tuner
