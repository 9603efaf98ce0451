// The search driver: time allocation, iterative deepening, check points and the abort.
#pragma once

#include <cstdint>

#include "search/engine.h"
#include "search/threads.h"

// Thrown by AbortSearch once the board is back at the root; caught only in Think.
// at_limit: the node limit ended the search (not stop, not the clock).
struct SearchAborted {
  bool at_limit;
};

// Nodes between two clock readings and input polls; a power of two so the test is a mask.
// Small enough that fast time controls (budgets of a few tens of ms) are kept.
inline constexpr int64_t CHECK_INTERVAL = 4096;
// Nodes between two looks at the other threads, in between the check points: a thread that
// has the depth asked for, or a stop, ends the others within a fraction of a millisecond.
inline constexpr int64_t THREAD_CHECK_INTERVAL = 512;
// Nodes between two progress reports.
inline constexpr int64_t PROGRESS_INTERVAL = int64_t{1} << 21;

// Monotonic milliseconds; only differences are meaningful.
int64_t ClockMs();

// Searches the current position under engine->limits, prints the reports and the bestmove
// line. Returns 0 (printing nothing) when the root has no legal move, else 1. The position
// is the root position again when it returns.
int Think(Engine* engine);
void InitSearch(Engine* engine);
// One iteration of the engine at depth d with its aspiration window; RootIteration's result.
int Iterate(Engine* engine, int d);
// The iteration of the engine that searches: Iterate, or the reference engine's.
using IterationFn = int (*)(Engine*, int);
IterationFn EngineIteration(const Engine* engine);
void AllocateTime(Engine* engine);
// Check point at ply moves from the root: the clock, the input, and a progress report.
void CheckTime(Engine* engine, int ply);
// Takes back ply moves, sets stopped and leaves every search frame by throwing SearchAborted.
[[noreturn]] void AbortSearch(Engine* engine, int ply);
[[noreturn]] void AbortSearchAtNodeLimit(Engine* engine, int ply);

// First thing in every tree node at ply: the node limit (every thread's nodes, the helpers'
// as gathered at the last check point), then every CHECK_INTERVAL nodes a check point.
inline void NodeEntryCheck(Engine* engine, int ply) {
  const int64_t nodes = engine->state.stats.nodes;
  const int32_t limit = engine->limits.nodes;
  if (limit != 0 && nodes + engine->helper_nodes >= limit) AbortSearchAtNodeLimit(engine, ply);
  if ((nodes & (THREAD_CHECK_INTERVAL - 1)) == 0) {
    if ((nodes & (CHECK_INTERVAL - 1)) == 0)
      CheckTime(engine, ply);
    else if (engine->pool != nullptr)
      ThreadCheckPoint(engine, ply);
  }
}
