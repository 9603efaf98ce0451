// Search benchmark: fixed positions to fixed depths from empty tables, with fixed Zobrist
// keys, so the node total is the search's signature: identical from run to run and from
// machine to machine for the same code. Time and nodes per second are for comparison only.
// The reference profile's signature (--reference) is fixed for good; the default profile's
// changes with every accepted strength change. --threads compares the time to those depths
// with several thread counts in one run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "search/alphabeta.h"
#include "search/engine.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"

namespace {

constexpr uint64_t BENCH_SEED = 0x42454E4348ull;  // "BENCH"

struct BenchPosition {
  const char* fen;
  int depth;
};

constexpr BenchPosition POSITIONS[] = {
    // Openings.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 11},
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 11},
    {"rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", 11},
    {"rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4", 11},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQkq - 0 5", 11},
    // Middlegames.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 10},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 10},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 10},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 10},
    {"r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8", 10},
    {"2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1BN2/PP3PPP/2R3K1 w - - 0 20", 11},
    {"r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 8", 10},
    {"2kr3r/pp1q1ppp/2n1bn2/2bpp3/8/2NP1NP1/PPPBPPBP/R2Q1RK1 w - - 0 10", 10},
    {"r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1", 10},
    {"r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R b KQkq - 0 6", 10},
    // Endgames.
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 13},
    {"8/8/4k3/8/2R5/4K3/4P3/r7 w - - 0 1", 13},
    {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 16},
    {"1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1", 13},
    {"8/8/8/3k4/8/8/3r4/3QK3 w - - 0 1", 12},
    {"8/5k2/3b4/8/1B6/8/5K2/8 w - - 0 1", 13},
    {"8/pp3k2/8/3K4/8/8/PP6/8 w - - 0 1", 15},
    {"6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1", 15},
    {"8/8/3k4/8/3N4/3K4/3P4/8 w - - 0 1", 14},
    {"8/8/8/8/8/3k4/8/R3K3 w - - 90 120", 13},
    // Mates and promotions.
    {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 10},
    {"1r4k1/r7/8/8/8/8/8/7K b - - 0 1", 10},
    {"1rr3k1/5ppp/8/8/8/3R4/3R1PPP/3Q2K1 w - - 0 1", 10},
    {"8/P7/8/8/8/8/p7/K6k w - - 0 1", 14},
    {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 13},
};

// Searches every position once with the engine's thread count; returns the total time in ms
// and adds the nodes to *nodes. Prints a line per position when verbose.
int64_t RunPositions(Engine* engine, bool verbose, int depth_offset, int64_t* nodes_out, int64_t* main_nodes_out,
                     bool clear_histories) {
  int64_t total_nodes = 0;
  int64_t total_ms = 0;
  const int count = static_cast<int>(sizeof POSITIONS / sizeof POSITIONS[0]);
  for (int i = 0; i < count; ++i) {
    const BenchPosition& p = POSITIONS[i];
    TTableClear(&engine->ttable);
    EvalCacheClear(&engine->eval_cache);
    PawnCacheClear(&engine->pawn_cache);
    ResetSearchState(engine);
    // The signature run carries the histories from position to position, as a game would;
    // a comparison clears them, so that every count meets each position alike.
    if (clear_histories) ClearHistory(engine);
    engine->limits = SearchLimits{};
    if (!ParseFen(&engine->pos, p.fen, &engine->fen_version)) {
      std::printf("bench: position %d rejected: %s\n", i + 1, p.fen);
      std::exit(1);
    }
    engine->limits.depth = p.depth + depth_offset;
    engine->stopped = 0;
    const int64_t start = ClockMs();
    Think(engine);
    const int64_t ms = ClockMs() - start;
    const int64_t nodes = SearchedNodes(engine);
    *main_nodes_out += engine->state.stats.nodes;
    total_nodes += nodes;
    total_ms += ms;
    if (verbose)
      std::printf("%2d/%d depth %2d nodes %10lld time %6lld ms nps %9lld  %s\n", i + 1, count, p.depth,
                  static_cast<long long>(nodes), static_cast<long long>(ms),
                  static_cast<long long>(nodes * 1000 / (ms > 0 ? ms : 1)), p.fen);
  }
  ResetSearchState(engine);
  *nodes_out += total_nodes;
  return total_ms;
}

// --threads 1,2,4: time to the fixed depths (K plies deeper with --deeper K) with each thread count, the counts taking turns
// over the rounds so that a change in the machine's load meets them all alike. The ratios are
// to the first count's time in this same run.
int CompareThreads(Engine* engine, const std::vector<int>& counts, int rounds, int depth_offset) {
  std::vector<int64_t> ms(counts.size(), 0);
  std::vector<int64_t> nodes(counts.size(), 0);
  std::vector<int64_t> main_nodes(counts.size(), 0);
  for (int r = 0; r < rounds; ++r) {
    for (size_t k = 0; k < counts.size(); ++k) {
      SetSearchThreads(engine, counts[k]);
      const int64_t t = RunPositions(engine, false, depth_offset, &nodes[k], &main_nodes[k], true);
      ms[k] += t;
      std::printf("round %d threads %3d time %6lld ms\n", r + 1, counts[k], static_cast<long long>(t));
    }
  }
  SetSearchThreads(engine, 1);
  for (size_t k = 0; k < counts.size(); ++k) {
    const double ratio = static_cast<double>(ms[k]) / static_cast<double>(ms[0] > 0 ? ms[0] : 1);
    // The main thread's own nodes to the depths: its work, whatever the machine's load.
    const double work = static_cast<double>(main_nodes[k]) / static_cast<double>(main_nodes[0] > 0 ? main_nodes[0] : 1);
    std::printf("threads %3d: time %7lld ms nodes %11lld nps %9lld time ratio %.3f main-thread nodes ratio %.3f\n",
                counts[k], static_cast<long long>(ms[k]), static_cast<long long>(nodes[k]),
                static_cast<long long>(nodes[k] * 1000 / (ms[k] > 0 ? ms[k] : 1)), ratio, work);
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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reference") == 0) {
      reference = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc && ParseCounts(argv[i + 1], &counts)) {
      ++i;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--deeper") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 0) {
      depth_offset = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench [--reference] [--threads N,N,... [--rounds R] [--deeper K]]\n");
      return 2;
    }
  }
  RandomSeedFixed(BENCH_SEED);
  InitAttackTables();
  InitZobristKeys();
  InitLmrTables();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // The search polls standard input; give it a pipe that stays empty, so neither a stray
  // line nor the end of input (which means quit) can end a bench search.
  int fds[2];
  if (pipe(fds) == 0) dup2(fds[0], 0);

  Engine* engine = CreateEngine();
  ResetEngine(engine);
  engine->profile = reference ? &REFERENCE_PROFILE : &DEFAULT_PROFILE;
  AllocateTables(engine);

  if (!counts.empty()) {
    const int status = CompareThreads(engine, counts, rounds, depth_offset);
    FreeTables(engine);
    return status;
  }

  // The signature: one thread, whose node count is the same on every run.
  int64_t total_nodes = 0;
  int64_t main_nodes = 0;
  const int64_t total_ms = RunPositions(engine, true, 0, &total_nodes, &main_nodes, false);
  const long long nps = static_cast<long long>(total_nodes * 1000 / (total_ms > 0 ? total_ms : 1));
  std::printf("Total: nodes %lld time %lld ms nps %lld\n", static_cast<long long>(total_nodes),
              static_cast<long long>(total_ms), nps);
  std::printf("bench: %lld nodes %lld nps\n", static_cast<long long>(total_nodes), nps);
  FreeTables(engine);
  return 0;
}
