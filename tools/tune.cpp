// Fits the weights of the tapered evaluation to game results (the logistic method):
//   build/tools/tune DATA [--out FILE] [--start FILE] [--epochs N] [--rate R] [--threads N]
//                    [--limit N] [--k K] [--validate N] [--only BLOCK,BLOCK,...]
// DATA holds lines "<FEN>;<result>" (tools/datagen). Every position is traced once into the
// counts of its weights (tools/tuner.h); then the scaling constant K is fitted to the weights
// the engine has now (unless --k gives it), then the weights by Adam on the full data set.
// The result is written as the weights source, by default src/eval/tuned_weights.h.
// --start reads the first weights from a file of that form instead of the compiled ones (with
// --epochs 0 and --k: the loss of any weight set on any data). --validate N keeps the last Nth
// of the positions (other games) out of the fit and reports the loss on them too, to show
// whether the fit generalises. --only fits the named blocks (weights.h's names) and keeps
// every other weight as it is, for new terms beside weights fitted on other data.
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/tapered.h"
#include "eval/tuned_weights.h"
#include "tuner.h"

namespace {

struct Options {
  std::string data;
  std::string out = "src/eval/tuned_weights.h";
  std::string start;
  std::string only;
  int epochs = 2000;
  double rate = 1.0;
  int validate = 0;
  int threads = 2;
  long long limit = 0;
  double k = 0;
};

// The trace of one position in the tuner's compact form; false for positions the weights do
// not score (bare-king endings).
bool AddPosition(Position* pos, const char* fen, float result, tuner::DataSet* set) {
  // The FEN reader works in one static scratch record: one thread at a time.
  static std::mutex fen_reader;
  int fen_version = 0;
  {
    std::lock_guard<std::mutex> lock(fen_reader);
    if (!ParseFen(pos, fen, &fen_version)) return false;
  }
  EvalTrace trace;
  TraceTapered(pos, &trace);
  if (trace.bare_king) return false;
  tuner::AddTrace(trace, result, set);
  return true;
}

bool ParseLine(std::string& line, float* result) {
  const size_t semi = line.rfind(';');
  if (semi == std::string::npos) return false;
  const std::string r = line.substr(semi + 1);
  if (r.rfind("1", 0) == 0 && r.rfind("1/2", 0) != 0)
    *result = 1.0f;
  else if (r.rfind("0.5", 0) == 0 || r.rfind("1/2", 0) == 0)
    *result = 0.5f;
  else if (r.rfind("0", 0) == 0)
    *result = 0.0f;
  else
    return false;
  line.resize(semi);
  return true;
}

// The positions of DATA; with --validate N, the last Nth of them go to *held_out instead.
tuner::DataSet Load(const Options& opt, tuner::DataSet* held_out) {
  std::vector<std::string> lines;
  std::ifstream in(opt.data);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    if (opt.limit > 0 && static_cast<long long>(lines.size()) >= opt.limit) break;
  }
  const int slices = opt.threads > 0 ? opt.threads : 1;
  std::vector<tuner::DataSet> parts(static_cast<size_t>(slices)), held(static_cast<size_t>(slices));
  // Positions of one game are alike and the data keeps them together, so the held-out share is
  // the tail: other games than the fitted ones.
  const size_t first_held = opt.validate > 0 ? lines.size() - lines.size() / opt.validate : lines.size();
  std::vector<std::thread> pool;
  for (int t = 0; t < slices; ++t)
    pool.emplace_back([&, t] {
      auto pos = std::make_unique<Position>();
      const size_t begin = lines.size() * t / slices, end = lines.size() * (t + 1) / slices;
      for (size_t i = begin; i < end; ++i) {
        float result;
        tuner::DataSet* to = i >= first_held ? &held[t] : &parts[t];
        if (ParseLine(lines[i], &result)) AddPosition(pos.get(), lines[i].c_str(), result, to);
      }
    });
  for (std::thread& t : pool) t.join();
  tuner::DataSet set = std::move(parts[0]);
  for (size_t p = 1; p < parts.size(); ++p) set.Append(parts[p]);
  *held_out = std::move(held[0]);
  for (size_t p = 1; p < held.size(); ++p) held_out->Append(held[p]);
  return set;
}

// The table of a weights file as WriteWeights writes it: after the opening brace, every S(mg, eg)
// and every plain number in order, comments skipped.
bool ReadWeights(const std::string& path, std::vector<int32_t>* table) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = text.find("eval_weights[WEIGHT_COUNT] = {");
  if (at == std::string::npos) return false;
  table->clear();
  for (at = text.find('{', at) + 1; at < text.size() && text[at] != '}';) {
    if (text.compare(at, 2, "//") == 0) {
      at = text.find('\n', at);
      continue;
    }
    if (text.compare(at, 2, "S(") == 0) {
      char* end = nullptr;
      const long mg = std::strtol(text.c_str() + at + 2, &end, 10);
      const long eg = std::strtol(end + 1, &end, 10);
      table->push_back(S(static_cast<int>(mg), static_cast<int>(eg)));
      at = static_cast<size_t>(end - text.c_str()) + 1;
    } else if (text[at] == '-' || std::isdigit(static_cast<unsigned char>(text[at]))) {
      char* end = nullptr;
      table->push_back(static_cast<int32_t>(std::strtol(text.c_str() + at, &end, 10)));
      at = static_cast<size_t>(end - text.c_str());
    } else {
      ++at;
    }
  }
  return table->size() == static_cast<size_t>(WEIGHT_COUNT);
}

int Round(double x) { return static_cast<int>(std::lround(x)); }

bool WriteWeights(const std::string& path, const tuner::Weights& w, const std::string& provenance) {
  static const char* const type_names[6] = {"pawn", "knight", "bishop", "rook", "queen", "king"};
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "// The tapered evaluation's weights, written by tools/tune: %s.\n", provenance.c_str());
  std::fprintf(f, "// Pairs are S(middle game, end game). Rerun the tuner rather than edit by hand.\n");
  std::fprintf(f, "#pragma once\n\n#include \"eval/weights.h\"\n\n");
  std::fprintf(f, "inline constexpr int32_t eval_weights[WEIGHT_COUNT] = {\n");
  auto item = [&](int i) {
    if (i < KD_FIRST) {
      std::fprintf(f, "S(%d, %d)", Round(w.mg[i]), Round(w.eg[i]));
    } else {
      std::fprintf(f, "%d", Round(w.danger[i - KD_FIRST]));
    }
  };
  for (int b = 0; b < WEIGHT_BLOCK_COUNT; ++b) {
    const int first = BlockOffset(b), size = weight_blocks[b].size;
    const bool pst = b == W_PST;
    const int row = pst ? 4 : 8;
    for (int i = 0; i < size; i += row) {
      if (pst && i % 32 == 0)
        std::fprintf(f, "    // pst %s, ranks 1 to 8, files a to d\n", type_names[i / 32]);
      else if (!pst && i == 0)
        std::fprintf(f, "    // %s\n", weight_blocks[b].name);
      std::fprintf(f, "    ");
      for (int j = i; j < i + row && j < size; ++j) {
        if (j > i) std::fprintf(f, ", ");
        item(first + j);
      }
      std::fprintf(f, ",\n");
    }
  }
  std::fprintf(f, "};\n");
  return std::fclose(f) == 0;
}

// Marks every weight outside the comma-separated blocks as fixed; false for an unknown name.
bool FixOtherBlocks(const std::string& names, std::vector<bool>* fixed) {
  fixed->assign(WEIGHT_COUNT, true);
  size_t from = 0;
  while (from <= names.size()) {
    const size_t comma = std::min(names.find(',', from), names.size());
    const std::string name = names.substr(from, comma - from);
    int block = 0;
    while (block < WEIGHT_BLOCK_COUNT && name != weight_blocks[block].name) ++block;
    if (block == WEIGHT_BLOCK_COUNT) return false;
    for (int i = 0; i < weight_blocks[block].size; ++i) (*fixed)[W(static_cast<WeightBlock>(block), i)] = false;
    from = comma + 1;
  }
  return true;
}

bool ParseArgs(int argc, char** argv, Options* opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--out" && has_value)
      opt->out = argv[++i];
    else if (a == "--start" && has_value)
      opt->start = argv[++i];
    else if (a == "--epochs" && has_value)
      opt->epochs = std::atoi(argv[++i]);
    else if (a == "--rate" && has_value)
      opt->rate = std::atof(argv[++i]);
    else if (a == "--threads" && has_value)
      opt->threads = std::atoi(argv[++i]);
    else if (a == "--limit" && has_value)
      opt->limit = std::atoll(argv[++i]);
    else if (a == "--k" && has_value)
      opt->k = std::atof(argv[++i]);
    else if (a == "--only" && has_value)
      opt->only = argv[++i];
    else if (a == "--validate" && has_value)
      opt->validate = std::atoi(argv[++i]);
    else if (opt->data.empty() && a[0] != '-')
      opt->data = a;
    else
      return false;
  }
  return !opt->data.empty() && opt->epochs >= 0 && opt->threads > 0 && opt->rate > 0 &&
         opt->validate >= 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, &opt)) {
    std::fprintf(stderr,
                 "usage: tune DATA [--out FILE] [--start FILE] [--epochs N] [--rate R] [--threads N] [--limit N] [--k K] "
                 "[--validate N] [--only BLOCK,BLOCK,...]\n");
    return 2;
  }
  RandomSeedFixed(1);
  InitAttackTables();
  InitZobristKeys();

  const auto start = std::chrono::steady_clock::now();
  tuner::DataSet held_out;
  const tuner::DataSet set = Load(opt, &held_out);
  if (set.entries.empty()) {
    std::fprintf(stderr, "tune: no positions in %s\n", opt.data.c_str());
    return 1;
  }
  std::printf("tune: %zu positions, %zu terms (%.1f MB) loaded in %.1f s\n", set.entries.size(), set.terms.size(),
              (set.entries.size() * sizeof(tuner::Entry) + set.terms.size() * sizeof(tuner::Term) +
               set.danger_terms.size() * sizeof(tuner::DangerTerm)) /
                  1e6,
              Seconds(start));

  std::vector<int32_t> table(eval_weights, eval_weights + WEIGHT_COUNT);
  if (!opt.start.empty() && !ReadWeights(opt.start, &table)) {
    std::fprintf(stderr, "tune: %s holds no weight table of this layout\n", opt.start.c_str());
    return 1;
  }
  tuner::Weights w = tuner::WeightsFromTable(table.data());
  const double k = opt.k > 0 ? opt.k : tuner::FitK(set, w, opt.threads);
  const double before = tuner::Loss(set, w, k, opt.threads);
  std::printf("tune: K %.4f, loss %.6f with the engine's weights (%.1f s)\n", k, before, Seconds(start));
  const bool validating = !held_out.entries.empty();
  if (validating)
    std::printf("tune: %zu positions held out, loss %.6f\n", held_out.entries.size(),
                tuner::Loss(held_out, w, k, opt.threads));

  tuner::AdamSettings adam;
  if (!opt.only.empty() && !FixOtherBlocks(opt.only, &adam.fixed)) {
    std::fprintf(stderr, "tune: --only names a block the table does not have: %s\n", opt.only.c_str());
    return 1;
  }
  adam.epochs = opt.epochs;
  adam.rate = opt.rate;
  tuner::Fit(set, &w, k, adam, opt.threads, 100, [&](int epoch, double loss) {
    std::printf("epoch %5d  loss %.6f", epoch, loss);
    if (validating) std::printf("  held out %.6f", tuner::Loss(held_out, w, k, opt.threads));
    std::printf("  (%.0f s)\n", Seconds(start));
    std::fflush(stdout);
  });
  const double after = tuner::Loss(set, w, k, opt.threads);
  std::printf("tune: loss %.6f after %d epochs (%.1f s)\n", after, opt.epochs, Seconds(start));

  char provenance[200];
  std::snprintf(provenance, sizeof provenance, "%zu positions, K %.4f, loss %.6f before and %.6f after",
                set.entries.size(), k, before, after);
  if (!WriteWeights(opt.out, w, provenance)) {
    std::fprintf(stderr, "tune: cannot write %s\n", opt.out.c_str());
    return 1;
  }
  std::printf("tune: wrote %s\n", opt.out.c_str());
  return 0;
}
