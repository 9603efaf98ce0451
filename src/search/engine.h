// The engine record: the position, the limits and state of the search, its tables and
// results. What only a front end needs (its input line, its game record) lives with it.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "eval/designed.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/nnue_accumulator.h"
#include "eval/pawns.h"
#include "search/host.h"
#include "search/records.h"
#include "search/strength.h"
#include "search/syzygy.h"
#include "search/ttable.h"

inline constexpr int DEFAULT_HASH_MB = 32;
inline constexpr int DEFAULT_EVAL_CACHE_MB = 3;
inline constexpr int DEFAULT_PAWN_CACHE_MB = 1;
inline constexpr int DEFAULT_MOVE_OVERHEAD_MS = 10;
inline constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

class ThreadPool;
struct BusyTable;
struct SearchSignals;
struct Engine;

// What the lower files of the search ask of the thread pool while it has helpers; the pool
// sets them (threads.h), so that these files need not know it.
struct PoolHooks {
  // The threads' part of a check point (control.h).
  void (*check_point)(Engine* engine, int ply);
  // A new game: the helpers' histories cleared with the main search's.
  void (*clear_histories)(Engine* engine);
  // The engine goes back to one thread.
  void (*end)(Engine* engine);
};

struct SearchLimits {
  // Clock part: kept between searches when the engine's clock_persists is set.
  uint8_t infinite;
  uint8_t timed;  // go gave a clock field or a move time, whatever its value
  int32_t wtime;
  int32_t btime;
  int32_t winc;
  int32_t binc;
  int32_t movestogo;
  int64_t start_time;  // monotonic ms
  int32_t elapsed;     // ms since start_time
  int32_t budget;      // ms, counted from start_time
  int32_t soft_budget; // ms from start_time after which no iteration starts; 0 for none
  int32_t reserve;
  // Per-search part.
  int32_t mate;
  int32_t depth;
  int32_t nodes;
  int32_t movetime;
  uint8_t searchmoves;
};

struct Engine {
  Position pos;

  int32_t info_depth;
  int32_t multi_pv;
  int32_t fen_version;
  // Move Overhead: milliseconds that the GUI, the network or the machine add to every move;
  // AllocateTime takes them off the clock.
  int32_t move_overhead;
  // UCI_LimitStrength and UCI_Elo, and the record of a weakened search.
  Strength strength;
  // The Syzygy options (syzygy.h); the tables themselves are the process's.
  TablebaseSettings tb;

  SearchLimits limits;
  SearchState state;
  PvLine pv_lines[PV_LINES];

  TTable ttable;
  EvalCache eval_cache;
  PawnCache pawn_cache;
  // The network's sums along this engine's search line (each helper has its own).
  AccumulatorStack accumulators;

  Move best_move;
  Move ponder_move;
  // The root's moves as the tables ranked them, for the reports.
  TablebaseRoot tb_root;

  uint8_t debug_mode;
  uint8_t pondering;
  uint8_t stopped;
  // Set while a search runs, including the wait for stop/ponderhit after an infinite or
  // ponder search has ended by itself (Think sets it; ResetSearchState clears it). The
  // search's own: a front end on another thread keeps its own record of a running search.
  uint8_t searching;
  // The clock part of the limits survives ResetSearchState: a front end that keeps its own
  // clocks (XBoard's level and time) sets it.
  uint8_t clock_persists;

  // Never null; SilentHost() when nobody listens.
  SearchHost* host;
  // How a front end on another thread stops this search or ends its pondering; null when
  // nobody can (benchmarks, tests, helpers): an infinite search then ends by itself.
  SearchSignals* signals;
  // The engine that searches: 0 for the engine's own search and evaluation, 1 for the
  // reference engine, the engine as designed (search/reference/, eval/designed.cpp).
  uint8_t reference_engine;

  // The Threads option: the searches that run at once, this one and threads - 1 helpers.
  int32_t threads;
  // The helpers of this engine (threads.h), and in each helper's record the pool it belongs
  // to; null for an engine that searches alone, which so skips every step of the others.
  ThreadPool* pool;
  // The pool's hooks while it has helpers, else null.
  const PoolHooks* pool_hooks;
  // 0 for the engine of the front end, 1 .. threads - 1 for a helper.
  int32_t thread_index;
  // The moves the threads are searching (busy.h), shared by them all; null alone.
  BusyTable* busy;
  // The helpers' nodes, gathered at the check points of the main search: node limits count
  // every thread. Always 0 alone.
  int64_t helper_nodes;
  // Their tablebase hits, gathered likewise.
  int64_t helper_tb_hits;
};

// The Engine is large; it lives in static storage, never on a stack.
Engine* CreateEngine();

// Back to the start position, default options and table sizes, the silent host; the tables
// are freed (AllocateTables gets them again).
void ResetEngine(Engine* engine);
void ResetSearchState(Engine* engine);
// The move histories: cleared for a new game, halved before a search that inherits them.
void ClearHistory(Engine* engine);
void AgeHistory(Engine* engine);
// Chooses the engine that searches (reference: the engine as designed). The caches and
// histories hold results of the other one, so a change clears them all.
void SelectEngine(Engine* engine, bool reference);
// Allocates the three tables with the sizes in their records.
void AllocateTables(Engine* engine);
void FreeTables(Engine* engine);

// The reports and input of the search, through the engine's host.
inline void ReportCurrMove(Engine* engine, Move move, int ordinal) { engine->host->ReportCurrMove(*engine, move, ordinal); }
inline void ReportProgress(Engine* engine) { engine->host->ReportProgress(*engine); }
inline void ReportIteration(Engine* engine) { engine->host->ReportIteration(*engine); }
inline void ReportStatistics(Engine* engine) { engine->host->ReportStatistics(*engine); }
inline void ReportBestMove(Engine* engine, Move best, Move ponder) { engine->host->ReportBestMove(*engine, best, ponder); }
// debug mode, which a front end may switch on another thread during a search.
inline bool DebugMode(Engine* engine) {
  return std::atomic_ref<uint8_t>(engine->debug_mode).load(std::memory_order_relaxed) != 0;
}
inline void SetDebugMode(Engine* engine, bool on) {
  std::atomic_ref<uint8_t>(engine->debug_mode).store(on ? 1 : 0, std::memory_order_relaxed);
}

// Evaluation of the engine's position with its caches and counters: the engine's own, and the
// designed one of the reference engine.
inline EvalContext EvalContextOf(Engine* engine) {
  return EvalContext{&engine->pos, &engine->eval_cache, &engine->pawn_cache, &engine->state.stats,
                     &engine->accumulators};
}
inline int32_t Evaluate(Engine* engine) { return Evaluate(EvalContextOf(engine)); }
inline int32_t EvaluateDesigned(Engine* engine, int32_t alpha, int32_t beta) {
  return EvaluateDesigned(EvalContextOf(engine), alpha, beta);
}
inline const PawnInfo* GetPawnInfo(Engine* engine) {
  return GetPawnInfo(&engine->pawn_cache, &engine->pos, &engine->state.stats);
}
