/*
 * Runs a fixed list of positions through the engine and totals nodes and time. RunBench prepares
 * the one static engine record and passes each index to SearchBenchPosition, which calls
 * SearchFenToDepth and prints a line. SearchFenToDepth empties caches, state and histories, parses
 * the FEN, then runs Think between two clock readings. A refused FEN travels up as a time of -1
 * and ends the run. Node counts are added to what the callers' pointers already hold, so a caller
 * sets them to zero first.
 */
#include "search/bench.h"

#include <cinttypes>

#include "board/fen.h"
#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "search/engine.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"

namespace {

struct BenchPosition {
  const char* fen;
  int depth;
};

// Table order is run order. Every entry's nodes go into the total, so a changed FEN, depth or row
// changes it. The endgame with 90 in its half-move field is ten quiet half-moves from the
// fifty-move limit of 100, inside its depth of 13.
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

// A time of 0 ms counts as 1 to avoid dividing by zero: 500 nodes in 0 ms give 500000. Multiplying
// first keeps the fraction that an early integer division would lose.
int64_t PerSecond(int64_t nodes, int64_t ms) { return nodes * 1000 / (ms > 0 ? ms : 1); }

}  // namespace

void InitBenchKeys() {
  RandomSeedFixed(ZOBRIST_SEED);
  InitZobristKeys();
}

int BenchPositionCount() { return static_cast<int>(sizeof POSITIONS / sizeof POSITIONS[0]); }

// The index must lie from 0 to BenchPositionCount() - 1, here and in BenchPositionDepth.
const char* BenchPositionFen(int index) { return POSITIONS[index].fen; }
int BenchPositionDepth(int index) { return POSITIONS[index].depth; }

int64_t SearchFenToDepth(Engine* engine, const char* fen, int depth, int64_t* nodes, int64_t* main_nodes) {
  TTableClear(&engine->ttable);
  EvalCacheClear(&engine->eval_cache);
  PawnCacheClear(&engine->pawn_cache);
  ResetSearchState(engine);
  // Every position from nothing: histories the engine keeps would carry one
  // position's search into the next (and into a thread comparison's next round).
  ClearHistory(engine);
  // Clears the clock fields too, which ResetSearchState keeps when clock_persists is set. With
  // timed at 0, CheckTime does not end the search on the clock.
  engine->limits = SearchLimits{};
  if (!ParseFen(&engine->pos, fen, &engine->fen_version)) return -1;
  engine->limits.depth = depth;
  // ResetSearchState left stopped at 1; if it stayed so, CheckTime would abort the search at a
  // check point.
  engine->stopped = 0;
  const int64_t start = ClockMs();
  Think(engine);
  const int64_t ms = ClockMs() - start;
  *nodes += SearchedNodes(engine);
  *main_nodes += engine->state.stats.nodes;
  return ms;
}

namespace {

// Bench position index to its depth, a line to out; the time in ms, or -1 when refused.
int64_t SearchBenchPosition(Engine* engine, int index, FILE* out, int64_t* nodes, int64_t* main_nodes) {
  const BenchPosition& p = POSITIONS[index];
  int64_t searched = 0;
  const int64_t ms = SearchFenToDepth(engine, p.fen, p.depth, &searched, main_nodes);
  if (ms < 0) {
    if (out != nullptr) std::fprintf(out, "bench: position %d refused: %s\n", index + 1, p.fen);
    return -1;
  }
  *nodes += searched;
  if (out != nullptr)
    std::fprintf(out, "%2d/%d depth %2d nodes %10" PRId64 " time %6" PRId64 " ms nps %9" PRId64 "  %s\n", index + 1,
                 BenchPositionCount(), p.depth, searched, ms, PerSecond(searched, ms), p.fen);
  return ms;
}

}  // namespace

int RunBench(bool reference, FILE* out) {
  // A fresh engine with the silent host and one thread: the search neither reports nor reads
  // input, so neither a stray line nor the end of input can end a bench search, and the node
  // count is the same on every run.
  Engine* engine = CreateEngine();
  ResetEngine(engine);
  // Set after ResetEngine, which puts the flag back to 0.
  engine->reference_engine = reference ? 1 : 0;
  AllocateTables(engine);
  int64_t total_nodes = 0;
  int64_t main_nodes = 0;
  int64_t total_ms = 0;
  for (int i = 0; i < BenchPositionCount() && total_ms >= 0; ++i) {
    const int64_t ms = SearchBenchPosition(engine, i, out, &total_nodes, &main_nodes);
    // A refusal replaces the sum and ends the loop: times of 40 and 60 give 100, then a refusal
    // gives -1.
    total_ms = ms < 0 ? -1 : total_ms + ms;
  }
  ResetSearchState(engine);
  FreeTables(engine);
  if (total_ms < 0) return 1;
  std::fprintf(out, "Total time %" PRId64 " ms\n", total_ms);
  std::fprintf(out, "%" PRId64 " nodes %" PRId64 " nps\n", total_nodes, PerSecond(total_nodes, total_ms));
  return 0;
}
