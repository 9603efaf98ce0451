// Trains the evaluation network from datagen's binary records (docs/training.md):
//   nnue_train --out DIR [--hidden N] [--epochs N] [--batch N] [--lr X] [--lr-step N]
//              [--gamma X] [--lambda X] [--weight-decay X] [--mirror] [--val X] [--threads N] [--seed N] [--limit N]
//              [--resume CHECKPOINT] DATA...
//   nnue_train --print NET [--float CHECKPOINT] FEN...
//                                      the integer evaluation of each FEN, side to move's view,
//                                      and the float one of the checkpoint's weights
//   nnue_train --eval [--lambda X] NET.nnue... DATA...
//                                      the losses of network files on records
// DATA are shard files or directories of them (every *.bin inside, in name order). The last
// --val fraction of the positions, in that order, is held out, so its games are not trained
// on; the rest is shuffled every epoch from the seed. After every epoch the trainer writes
// DIR/checkpoint.bin (weights and optimiser state, from which --resume continues with the
// same results as an unbroken run on as many threads) and DIR/epoch-N.nnue; at the end the
// last network, and the one of the lowest held-out loss, are also copied to DIR/<its
// content-hash name>. A fresh run refuses a DIR that holds another run's train.log.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "board/fen.h"
#include "nnue_trainer.h"
#include "search/engine.h"
#include "search/program.h"

namespace {

// The defaults describe a run given only --out and DATA; ParseArgs overwrites them and checks the
// ranges before main uses any. On --resume, hidden must match the checkpoint, because
// LoadCheckpoint compares the widths rather than adopting the stored one.
struct Args {
  std::string out;
  std::string resume;
  std::vector<std::string> data;
  int hidden = 256;
  int epochs = 10;
  int lr_step = 4;
  float gamma = 0.3f;
  float val = 0.01f;
  uint64_t seed = 1;
  // Counts positions over all files together; 0 reads everything.
  int64_t limit = 0;
  nnue::TrainOptions train;
};

// Replaces what bytes held. False means only that the file could not be opened: an empty file
// gives true and no bytes, so callers check size and magic themselves.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Writes beside the target and then renames over it, so a write that fails or is cut short leaves
// the previous file of that name in place. This matters for checkpoint.bin, which is replaced
// after every epoch.
bool WriteFile(const std::string& path, const void* data, size_t n) {
  const std::string tmp = path + ".tmp";
  {
    // The inner block closes the stream, and so flushes its buffer, before the rename.
    std::ofstream out(tmp, std::ios::binary);
    if (!out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n))) return false;
  }
  std::error_code ec;
  // The error_code overload turns a failed rename into a false return instead of an exception.
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

// The order of the result decides which positions are held out, since main takes them from the
// end. Arguments keep their command-line order and directories are not searched recursively.
std::vector<std::string> DataFiles(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (std::filesystem::is_directory(a)) {
      std::vector<std::string> inside;
      for (const auto& e : std::filesystem::directory_iterator(a))
        if (e.path().extension() == ".bin") inside.push_back(e.path().string());
      // directory_iterator promises no order, so without the sort the held-out part could differ
      // between machines.
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.push_back(a);
    }
  }
  return files;
}

// Appends the files to records until limit is reached; a limit of 0 means none. With limit 1000
// and files of 600 records, the second file brings the total to 1200, the cut leaves 1000 and a
// third file is never opened.
bool LoadRecords(const std::vector<std::string>& files, int64_t limit, std::vector<PackedBoard>* records) {
  for (const std::string& path : files) {
    // Opened at its end, so that tellg gives the size; the seekg below must come before the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
      std::fprintf(stderr, "nnue_train: cannot read %s\n", path.c_str());
      return false;
    }
    const auto bytes = static_cast<size_t>(in.tellg());
    // Records are raw PackedBoard images without a header, so the size is the only check on a
    // file's format.
    if (bytes % sizeof(PackedBoard) != 0) {
      std::fprintf(stderr, "nnue_train: %s is not a whole number of records\n", path.c_str());
      return false;
    }
    in.seekg(0);
    const size_t at = records->size();
    records->resize(at + bytes / sizeof(PackedBoard));
    in.read(reinterpret_cast<char*>(records->data() + at), static_cast<std::streamsize>(bytes));
    if (limit > 0 && static_cast<int64_t>(records->size()) >= limit) {
      records->resize(static_cast<size_t>(limit));
      break;
    }
  }
  return true;
}

// checkpoint: "ZNNCKPT1", i32 hidden, i32 epochs done, i64 Adam steps, then params, m, v.
bool SaveCheckpoint(const std::string& path, const nnue::Network& net, nnue::Trainer& trainer, int epoch) {
  std::vector<char> bytes(8 + 4 + 4 + 8);
  std::memcpy(bytes.data(), "ZNNCKPT1", 8);
  const int32_t hidden = net.hidden, done = epoch;
  // The step count is saved because Adam's bias correction and the trainer's mirror choice both
  // depend on it.
  const int64_t step = trainer.step();
  std::memcpy(bytes.data() + 8, &hidden, 4);
  std::memcpy(bytes.data() + 12, &done, 4);
  std::memcpy(bytes.data() + 16, &step, 8);
  // The casts give the three pointers one type, as the braced list requires. The order params, m,
  // v is fixed: LoadCheckpoint reads it back the same way, and PrintEvaluations expects the
  // weights right after the 24-byte header.
  for (const std::vector<float>* v : {&net.params, static_cast<const std::vector<float>*>(&trainer.m()), static_cast<const std::vector<float>*>(&trainer.v())}) {
    const char* p = reinterpret_cast<const char*>(v->data());
    bytes.insert(bytes.end(), p, p + v->size() * sizeof(float));
  }
  return WriteFile(path, bytes.data(), bytes.size());
}

// The network must already have its size, and the trainer must be built on that same network.
// Every check comes before the first write to either, so a false return leaves both as they were.
bool LoadCheckpoint(const std::string& path, nnue::Network* net, nnue::Trainer* trainer, int* epoch) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes) || bytes.size() < 24 || std::memcmp(bytes.data(), "ZNNCKPT1", 8) != 0) return false;
  int32_t hidden, done;
  std::memcpy(&hidden, bytes.data() + 8, 4);
  std::memcpy(&done, bytes.data() + 12, 4);
  const size_t n = net->params.size();
  // For hidden = 256 there are 768 * 256 + 256 + 512 + 1 = 197377 parameters, so the file must be
  // 24 + 3 * 197377 * 4 = 2368548 bytes.
  if (hidden != net->hidden || bytes.size() != 24 + 3 * n * sizeof(float)) return false;
  std::memcpy(&trainer->step(), bytes.data() + 16, 8);
  const uint8_t* p = bytes.data() + 24;
  for (std::vector<float>* v : {&net->params, &trainer->m(), &trainer->v()}) {
    std::memcpy(v->data(), p, n * sizeof(float));
    p += n * sizeof(float);
  }
  *epoch = done;
  return true;
}

// Positions for the rounding of the output layer: evenly spread over the training part.
std::vector<PackedBoard> calibration;

// Returns the content-hash name, not the path written, or an empty string when writing fails.
// calibration must be filled first: with no samples FitOutputLayer returns at once and the output
// weights keep their nearest rounding.
std::string WriteNetwork(const nnue::Network& net, const std::string& path) {
  nnue::QuantisedNetwork q = nnue::Quantise(net);
  nnue::FitOutputLayer(net, calibration.data(), calibration.size(), &q);
  const std::vector<uint8_t> bytes = nnue::SerialiseNetwork(q);
  return WriteFile(path, bytes.data(), bytes.size()) ? nnue::NetworkFileName(bytes) : "";
}

int PrintEvaluations(int argc, char** argv) {
  std::vector<uint8_t> bytes;
  nnue::QuantisedNetwork q;
  std::string why;
  if (argc < 3 || !ReadFile(argv[2], &bytes) || !nnue::ParseNetwork(bytes, &q, &why)) {
    std::fprintf(stderr, "nnue_train: cannot read the network %s: %s\n", argc < 3 ? "" : argv[2], why.c_str());
    return 1;
  }
  // With a checkpoint, the float model's centipawns too: the two should differ by no more
  // than the rounding.
  int first = 3;
  nnue::Network net;
  // argc > 4 ensures that a checkpoint path follows --float; the FENs then start one place after
  // it.
  if (argc > 4 && std::string(argv[3]) == "--float") {
    first = 5;
    // Also makes net.hidden non-zero, which the loop below uses as the sign that a float column is
    // wanted.
    net.Resize(q.hidden);
    const size_t n = net.params.size();
    std::vector<uint8_t> ckpt;
    int32_t hidden = 0;
    // The size test comes first, so the magic and the width are read only from a file long enough
    // to hold them. The comma expression loads the width inside the condition.
    if (!ReadFile(argv[4], &ckpt) || ckpt.size() != 24 + 3 * n * sizeof(float) ||
        std::memcmp(ckpt.data(), "ZNNCKPT1", 8) != 0 || (std::memcpy(&hidden, ckpt.data() + 8, 4), hidden != q.hidden)) {
      std::fprintf(stderr, "nnue_train: %s is no checkpoint of a %d-wide network\n", argv[4], q.hidden);
      return 1;
    }
    std::memcpy(net.params.data(), ckpt.data() + 24, n * sizeof(float));
  }
  InitProgram();
  static Position pos;
  for (int i = first; i < argc; ++i) {
    int version = 0;
    // A bad FEN is reported in its place and the rest are still evaluated; the exit status stays
    // 0.
    if (!ParseFen(&pos, argv[i], &version)) {
      std::printf("bad FEN: %s\n", argv[i]);
      continue;
    }
    // Both evaluations use only the features, that is the pieces and the side to move, so the
    // record's score and result have no effect here.
    const PackedBoard b = PackPosition(&pos, 0, 1, 0);
    if (net.hidden) std::printf("%d %.2f %s\n", nnue::EvaluateQuantised(q, b), nnue::EvaluateFloat(net, b), argv[i]);
    else std::printf("%d %s\n", nnue::EvaluateQuantised(q, b), argv[i]);
  }
  return 0;
}

// The losses of network files (their integer pass) on records none of them was trained on,
// which compares networks of different runs on one footing.
int EvaluateNetworks(int argc, char** argv) {
  float lambda = 0.5f;
  std::vector<std::string> nets, data;
  for (int i = 2; i < argc; ++i) {
    const std::string s = argv[i];
    if (s == "--lambda" && i + 1 < argc) lambda = std::strtof(argv[++i], nullptr);
    else if (s.size() > 5 && s.compare(s.size() - 5, 5, ".nnue") == 0) nets.push_back(s);
    else data.push_back(s);
  }
  std::vector<PackedBoard> records;
  if (nets.empty() || !LoadRecords(DataFiles(data), 0, &records) || records.empty()) {
    std::fprintf(stderr, "usage: nnue_train --eval [--lambda X] NET.nnue... DATA...\n");
    return 2;
  }
  for (const std::string& path : nets) {
    std::vector<uint8_t> bytes;
    nnue::QuantisedNetwork q;
    std::string why;
    if (!ReadFile(path, &bytes) || !nnue::ParseNetwork(bytes, &q, &why)) {
      std::fprintf(stderr, "nnue_train: cannot read the network %s: %s\n", path.c_str(), why.c_str());
      return 1;
    }
    double blend = 0, score = 0, result = 0;
    for (const PackedBoard& b : records) {
      // Dividing by SCALE brings centipawns back to the scale of the model's raw output: 400
      // becomes 1.0, and the sigmoid gives 0.731.
      const double p = nnue::Sigmoid(nnue::EvaluateQuantised(q, b) / nnue::SCALE);
      // Lambda 0 leaves only the score in the target and lambda 1 only the game result. For a won
      // game with score 0 and lambda 0.5 the targets are 0.75, 0.5 and 1; with p = 0.731 the
      // errors are -0.019, 0.231 and -0.269.
      const double e = p - nnue::Target(b, lambda), es = p - nnue::Target(b, 0.0f), er = p - nnue::Target(b, 1.0f);
      blend += e * e, score += es * es, result += er * er;
    }
    const double n = static_cast<double>(records.size());
    std::printf("%s: %zu positions, loss %.6f (lambda %.2f), score %.6f, result %.6f\n", path.c_str(), records.size(),
                blend / n, static_cast<double>(lambda), score / n, result / n);
  }
  return 0;
}

// A repeated option keeps its last value. An option that lacks its value matches no branch above
// the "--" test and is refused there, as is an unknown one.
bool ParseArgs(int argc, char** argv, Args* a) {
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    const bool v = i + 1 < argc;
    if (s == "--out" && v) a->out = argv[++i];
    else if (s == "--resume" && v) a->resume = argv[++i];
    else if (s == "--hidden" && v) a->hidden = std::atoi(argv[++i]);
    else if (s == "--epochs" && v) a->epochs = std::atoi(argv[++i]);
    else if (s == "--batch" && v) a->train.batch = std::atoi(argv[++i]);
    else if (s == "--lr" && v) a->train.lr = std::strtof(argv[++i], nullptr);
    else if (s == "--lr-step" && v) a->lr_step = std::atoi(argv[++i]);
    else if (s == "--gamma" && v) a->gamma = std::strtof(argv[++i], nullptr);
    else if (s == "--lambda" && v) a->train.lambda = std::strtof(argv[++i], nullptr);
    else if (s == "--weight-decay" && v) a->train.weight_decay = std::strtof(argv[++i], nullptr);
    else if (s == "--mirror") a->train.mirror = true;
    else if (s == "--val" && v) a->val = std::strtof(argv[++i], nullptr);
    else if (s == "--threads" && v) a->train.threads = std::atoi(argv[++i]);
    else if (s == "--seed" && v) a->seed = std::strtoull(argv[++i], nullptr, 10);
    else if (s == "--limit" && v) a->limit = std::strtoll(argv[++i], nullptr, 10);
    else if (s.rfind("--", 0) == 0) return false;
    else a->data.push_back(s);
  }
  // The width limit equals ParseNetwork's, so a network written here can be read back. atoi gives
  // 0 for text that is no number, which the "> 0" tests turn away. Keeping val below 1 leaves
  // positions to train on.
  return !a->out.empty() && !a->data.empty() && a->hidden > 0 && a->hidden <= 4096 && a->epochs > 0 &&
         a->train.batch > 0 && a->train.threads > 0 && a->train.threads <= 256 && a->lr_step > 0 && a->val >= 0 &&
         a->val < 1 && a->train.lambda >= 0 && a->train.lambda <= 1;
}

}  // namespace

// --print and --eval count only as the first argument; anything else is a training run. Exit
// status 2 stands for bad usage or an occupied directory, 1 for data or a checkpoint that could
// not be loaded.
int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--print") return PrintEvaluations(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "--eval") return EvaluateNetworks(argc, argv);
  Args a;
  if (!ParseArgs(argc, argv, &a)) {
    std::fprintf(stderr,
                 "usage: nnue_train --out DIR [--hidden N] [--epochs N] [--batch N] [--lr X] [--lr-step N] "
                 "[--gamma X] [--lambda X] [--weight-decay X] [--mirror] [--val X] [--threads N] [--seed N] [--limit N] "
                 "[--resume CKPT] DATA...\n"
                 "       nnue_train --print NET [--float CHECKPOINT] FEN...\n"
                 "       nnue_train --eval [--lambda X] NET.nnue... DATA...\n");
    return 2;
  }
  // A fresh run never writes over another run's networks and checkpoint.
  if (a.resume.empty() && std::filesystem::exists(a.out + "/train.log")) {
    std::fprintf(stderr, "nnue_train: %s holds another run; choose another --out, or --resume its checkpoint\n",
                 a.out.c_str());
    return 2;
  }
  std::filesystem::create_directories(a.out);
  // Append mode lets a resumed run continue the same log. Once this file exists, the check above
  // treats the directory as holding a run.
  FILE* log = std::fopen((a.out + "/train.log").c_str(), "a");
  // Flushes both outputs after every message, so progress shows at once and the log is current if
  // the run is stopped. Without a log file it still prints.
  auto say = [&](const char* fmt, auto... args) {
    std::printf(fmt, args...);
    std::fflush(stdout);
    if (log) std::fprintf(log, fmt, args...), std::fflush(log);
  };
  std::string command;
  for (int i = 0; i < argc; ++i) command += std::string(i ? " " : "") + argv[i];
  say("command: %s\n", command.c_str());

  const auto t0 = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  std::vector<PackedBoard> records;
  const std::vector<std::string> files = DataFiles(a.data);
  if (files.empty() || !LoadRecords(files, a.limit, &records) || records.empty()) {
    std::fprintf(stderr, "nnue_train: no training data\n");
    return 1;
  }
  // Rounds down. The default 0.01f lies just under 0.01, so 1000000 records hold out 9999.
  const size_t held = static_cast<size_t>(static_cast<double>(records.size()) * a.val);
  const size_t train_count = records.size() - held;
  say("data: %zu files, %zu positions, %zu for training, %zu held out, loaded in %.1f s\n", files.size(), records.size(),
      train_count, held, seconds());

  // The index is below train_count for every i, so no held-out position is used. With 50000
  // training positions every fifth is taken; with 2500 each one is taken four times.
  constexpr size_t CALIBRATION_POSITIONS = 10000;
  for (size_t i = 0; i < CALIBRATION_POSITIONS && train_count; ++i)
    calibration.push_back(records[i * train_count / CALIBRATION_POSITIONS]);
  nnue::Network net;
  // Resize and Init must come before the trainer, which sizes its moments and gradients from
  // net.params and then updates the network through the pointer it is given.
  net.Resize(a.hidden);
  net.Init(a.seed);
  nnue::Trainer trainer(&net, a.train);
  int done = 0;
  if (!a.resume.empty()) {
    // Replaces the initial weights just drawn, along with the trainer's moments and step count.
    if (!LoadCheckpoint(a.resume, &net, &trainer, &done)) {
      std::fprintf(stderr, "nnue_train: %s is no checkpoint of a %d-wide network\n", a.resume.c_str(), a.hidden);
      return 1;
    }
    say("resumed from %s after epoch %d\n", a.resume.c_str(), done);
  }

  std::vector<uint32_t> order(train_count);
  // Holds pointers into records, so shuffling and batching move no positions; records must not be
  // resized from here on.
  std::vector<const PackedBoard*> batch(static_cast<size_t>(a.train.batch));
  std::string name;
  // The epoch of the lowest held-out loss: with little data, the loss turns up again long
  // before the training loss stops falling.
  int best_epoch = 0;
  double best_loss = 0;
  // --epochs is the total, not a number to add: resumed after epoch 6 with --epochs 10, this runs
  // 7 to 10. If the checkpoint is already that far, no epoch runs and nothing is copied at the
  // end.
  for (int epoch = done + 1; epoch <= a.epochs; ++epoch) {
    float lr = a.train.lr;
    // Computed afresh from the epoch number, so a resumed run gets the same rate. With lr_step 4
    // and gamma 0.3, epochs 1 to 4 use lr, 5 to 8 use 0.3 * lr, and 9 and 10 use 0.09 * lr.
    for (int e = a.lr_step; e < epoch; e += a.lr_step) lr *= a.gamma;
    trainer.SetLearningRate(lr);
    // The order restarts from 0, 1, 2... and the generator is seeded by seed and epoch, so an
    // epoch's shuffle does not depend on the ones before it. A resumed run needs this to repeat an
    // unbroken one.
    std::iota(order.begin(), order.end(), 0u);
    std::mt19937_64 rng(a.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(epoch));
    std::shuffle(order.begin(), order.end(), rng);
    const double start = seconds();
    double loss = 0;
    for (size_t at = 0; at < train_count; at += batch.size()) {
      // The last batch may be short: 40000 positions in batches of 16384 give 16384, 16384 and
      // 7232. Step scales the gradient by the count it is given.
      const size_t n = std::min(batch.size(), train_count - at);
      for (size_t i = 0; i < n; ++i) batch[i] = &records[order[at + i]];
      // Step returns a sum, divided by train_count in the report. Each batch is measured before
      // its own update, so this loss mixes weights from the whole epoch, whereas the held-out loss
      // uses the final ones.
      loss += trainer.Step(batch.data(), static_cast<int>(n));
    }
    const double took = seconds() - start;
    nnue::Trainer::Losses val;
    // The held-out positions are the tail of records, which shuffling never touches because order
    // indexes only the first train_count.
    if (held) val = trainer.Loss(records.data() + train_count, held);
    const double val_loss = held ? val.blend / static_cast<double>(held) : 0.0;
    name = WriteNetwork(net, a.out + "/epoch-" + std::to_string(epoch) + ".nnue");
    const bool saved = SaveCheckpoint(a.out + "/checkpoint.bin", net, trainer, epoch);
    say("epoch %d lr %.6f train loss %.6f held-out loss %.6f (score %.6f result %.6f) %.1f s %.0f positions/s%s\n",
        epoch, static_cast<double>(lr), loss / static_cast<double>(train_count), val_loss,
        held ? val.score / static_cast<double>(held) : 0.0, held ? val.result / static_cast<double>(held) : 0.0, took,
        static_cast<double>(train_count) / took,
        saved && !name.empty() ? "" : " (could not write the checkpoint or network)");
    // best_epoch 0 means none yet, and a tie keeps the earlier epoch. Neither value is in the
    // checkpoint, so a resumed run compares only its own epochs.
    if (held && (best_epoch == 0 || val_loss < best_loss)) best_epoch = epoch, best_loss = val_loss;
  }
  // name is from the last epoch; it is empty if no epoch ran or that network could not be written.
  if (!name.empty()) {
    std::filesystem::copy_file(a.out + "/epoch-" + std::to_string(a.epochs) + ".nnue", a.out + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    say("network: %s/%s\n", a.out.c_str(), name.c_str());
  }
  if (best_epoch) {
    std::vector<uint8_t> bytes;
    const std::string best = a.out + "/epoch-" + std::to_string(best_epoch) + ".nnue";
    // The hash name is worked out again from the file, as name belongs to the last epoch only.
    if (ReadFile(best, &bytes)) {
      const std::string best_name = nnue::NetworkFileName(bytes);
      // When the best epoch is also the last, this file already exists; without overwrite_existing
      // copy_file would throw.
      std::filesystem::copy_file(best, a.out + "/" + best_name, std::filesystem::copy_options::overwrite_existing);
      say("lowest held-out loss %.6f after epoch %d (of this run): %s/%s\n", best_loss, best_epoch, a.out.c_str(),
          best_name.c_str());
    }
  }
  if (log) std::fclose(log);
  return 0;
}
