// Search benchmark: the same run as `zarn bench` (src/search/bench.cpp), for `make bench`.
//
//   bench [--reference]                                  the signature (one thread)
//   bench [--reference] --threads N,N,... [--rounds R] [--deeper K] [--positions]
//         [--fens FILE [--depth D]]
//                                                        time to the bench depths by thread count
//                                                        (--positions: each position's times too;
//                                                        --fens: FILE's positions to depth D, 14
//                                                        by default, instead)
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "search/node.h"
#include "search/bench.h"
#include "search/engine.h"
#include "search/threads.h"

namespace {

// A thread that runs one engine's searches, one at a time, and sleeps between them. Each
// engine's main search gets one, so that it idles while the other engines search, as its
// helpers do and as the engine's own thread does between two `go` commands; run on the
// bench's one busy thread, the main searches would never idle and the helpers would.
class SearchThread {
 public:
  SearchThread() : thread_([this] { Loop(); }) {}
  ~SearchThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  SearchThread(const SearchThread&) = delete;
  SearchThread& operator=(const SearchThread&) = delete;

  // Runs job on this thread and returns when it is done.
  void Run(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = std::move(job);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !job_; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return quit_ || job_; });
      if (quit_) return;
      lock.unlock();
      job_();
      lock.lock();
      job_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool quit_ = false;
  std::thread thread_;  // last: it starts once the members above are made
};

struct Task {
  std::string fen;
  int depth;
};

// One position per line: a FEN, and anything after a ';' (the result of a data file's line)
// ignored; blank lines and lines starting with '#' skipped.
bool ReadTasks(const char* path, int depth, std::vector<Task>* tasks) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find(';'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] != '#') tasks->push_back({line, depth});
  }
  return !tasks->empty();
}

// --threads 1,2,4: time to the fixed depths (K plies deeper with --deeper K) with each thread
// count. Each count has an engine of its own, searching on a thread of its own, and the counts
// take turns position by position (in the opposite order on every other position), so that the
// machine's speed, which can drift by a third within seconds, meets them all alike. The ratios
// are to the first count's time in this same run.
// The total ratio is weighted by the longest positions; the geometric mean of the positions'
// own ratios (each summed over the rounds) weighs every position alike, leaving out those
// under 20 ms on the first count, whose whole-millisecond times are too coarse for a ratio.
int CompareThreads(bool reference, const std::vector<int>& counts, const std::vector<Task>& tasks, int rounds,
                   int depth_offset, bool per_position) {
  const size_t positions = tasks.size();
  // Engines of their own, not the program's one (CreateEngine).
  std::vector<std::unique_ptr<Engine>> engines;
  for (const int n : counts) {
    auto engine = std::make_unique<Engine>();
    ResetEngine(engine.get());
    engine->reference_engine = reference ? 1 : 0;
    AllocateTables(engine.get());
    SetSearchThreads(engine.get(), n);
    engines.push_back(std::move(engine));
  }
  std::vector<std::unique_ptr<SearchThread>> threads;
  for (size_t k = 0; k < counts.size(); ++k) threads.push_back(std::make_unique<SearchThread>());
  std::vector<int64_t> ms(counts.size(), 0);
  std::vector<int64_t> nodes(counts.size(), 0);
  std::vector<int64_t> main_nodes(counts.size(), 0);
  std::vector<std::vector<int64_t>> position_ms(counts.size(), std::vector<int64_t>(positions, 0));
  int status = 0;
  for (int r = 0; r < rounds && status == 0; ++r) {
    std::vector<int64_t> round_ms(counts.size(), 0);
    for (size_t i = 0; i < positions && status == 0; ++i) {
      for (size_t j = 0; j < counts.size(); ++j) {
        const size_t k = i % 2 == 0 ? j : counts.size() - 1 - j;
        int64_t t = 0;
        threads[k]->Run([&] {
          t = SearchFenToDepth(engines[k].get(), tasks[i].fen.c_str(), tasks[i].depth + depth_offset, &nodes[k],
                               &main_nodes[k]);
        });
        if (t < 0) {
          std::fprintf(stderr, "bench: position %zu refused: %s\n", i + 1, tasks[i].fen.c_str());
          status = 1;
          break;
        }
        round_ms[k] += t;
        position_ms[k][i] += t;
      }
    }
    for (size_t k = 0; k < counts.size() && status == 0; ++k) {
      ms[k] += round_ms[k];
      std::printf("round %d threads %3d time %6lld ms\n", r + 1, counts[k], static_cast<long long>(round_ms[k]));
    }
  }
  for (auto& engine : engines) {
    SetSearchThreads(engine.get(), 1);
    FreeTables(engine.get());
  }
  if (status != 0) return status;
  if (per_position) {
    for (size_t i = 0; i < positions; ++i) {
      std::printf("position %2zu ms", i + 1);
      for (size_t k = 0; k < counts.size(); ++k) std::printf(" %7lld", static_cast<long long>(position_ms[k][i]));
      std::printf("\n");
    }
  }
  for (size_t k = 0; k < counts.size(); ++k) {
    const double ratio = static_cast<double>(ms[k]) / static_cast<double>(ms[0] > 0 ? ms[0] : 1);
    double log_sum = 0.0;
    int counted = 0;
    for (size_t i = 0; i < positions; ++i) {
      if (position_ms[0][i] < 20 * rounds) continue;
      log_sum += std::log(static_cast<double>(std::max<int64_t>(position_ms[k][i], 1)) /
                          static_cast<double>(position_ms[0][i]));
      ++counted;
    }
    const double geometric = counted > 0 ? std::exp(log_sum / counted) : 1.0;
    // The main thread's own nodes to the depths: its work, whatever the machine's load.
    const double work = static_cast<double>(main_nodes[k]) / static_cast<double>(main_nodes[0] > 0 ? main_nodes[0] : 1);
    std::printf(
        "threads %3d: time %7lld ms nodes %11lld nps %9lld time ratio %.3f geometric %.3f main-thread nodes ratio "
        "%.3f\n",
        counts[k], static_cast<long long>(ms[k]), static_cast<long long>(nodes[k]),
        static_cast<long long>(nodes[k] * 1000 / (ms[k] > 0 ? ms[k] : 1)), ratio, geometric, work);
  }
  return 0;
}

bool ParseCounts(const char* text, std::vector<int>* counts) {
  for (const char* p = text; *p != '\0';) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p || n < 1 || n > MAX_THREADS) return false;
    counts->push_back(static_cast<int>(n));
    p = *end == ',' ? end + 1 : end;
    if (*end != ',' && *end != '\0') return false;
  }
  return !counts->empty();
}

}  // namespace

int main(int argc, char** argv) {
  // --reference: the engine as designed, whose signature never changes.
  bool reference = false;
  std::vector<int> counts;
  int rounds = 3;
  int depth_offset = 0;
  bool per_position = false;
  const char* fens = nullptr;
  int fen_depth = 14;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reference") == 0) {
      reference = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc && ParseCounts(argv[i + 1], &counts)) {
      ++i;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--positions") == 0) {
      per_position = true;
    } else if (std::strcmp(argv[i], "--fens") == 0 && i + 1 < argc) {
      fens = argv[++i];
    } else if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      fen_depth = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--deeper") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 0) {
      depth_offset = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: bench [--reference] [--threads N,N,... [--rounds R] [--deeper K] [--positions] [--fens FILE "
                   "[--depth D]]]\n");
      return 2;
    }
  }
  InitAttackTables();
  InitLmrTables();
  InitBenchKeys();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (counts.empty()) return RunBench(reference, stdout);

  std::vector<Task> tasks;
  if (fens != nullptr) {
    if (!ReadTasks(fens, fen_depth, &tasks)) {
      std::fprintf(stderr, "bench: no positions read from %s\n", fens);
      return 2;
    }
  } else {
    for (int i = 0; i < BenchPositionCount(); ++i) tasks.push_back({BenchPositionFen(i), BenchPositionDepth(i)});
  }
  return CompareThreads(reference, counts, tasks, rounds, depth_offset, per_position);
}
