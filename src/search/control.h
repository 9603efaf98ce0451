// The check points of a running search: the clock, the limits, the abort, and the signals by
// which a front end on another thread stops a search or turns a ponder search into a timed
// one. The node searches, the driver and the thread pool include it; it calls none of them.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/engine.h"

// Thrown by AbortSearch once the board is back at the root; caught by the driver and the
// helpers. at_limit: the node limit ended the search (not stop, not the clock).
struct SearchAborted {
  bool at_limit;
};

// Nodes between two clock readings and signal checks; a power of two so the test is a mask.
// Small enough that fast time controls (budgets of a few tens of ms) are kept.
inline constexpr int64_t CHECK_INTERVAL = 4096;
// Nodes between two looks at the other threads, in between the check points: a thread that
// has the depth asked for, or a stop, ends the others within a fraction of a millisecond.
inline constexpr int64_t THREAD_CHECK_INTERVAL = 512;
// Nodes between two progress reports.
inline constexpr int64_t PROGRESS_INTERVAL = int64_t{1} << 21;

// What a front end tells the search running on another thread. Written by the front end,
// read at the search's check points and while a finished infinite or ponder search waits.
struct SearchSignals {
  std::atomic<bool> stop{false};
  // ClockMs of a ponderhit not yet taken up, 0 for none.
  std::atomic<int64_t> ponderhit_at{0};
  // Readiness questions (UCI's isready) that the search answers as it goes on, through its
  // host, so that they come out where they would between the search's own lines.
  std::atomic<int32_t> ready_requests{0};
  // One more per signal, for the search that waits for one.
  std::atomic<uint32_t> count{0};
  // Set by a front end that keeps its own clock: the check points note when they last found
  // no input waiting, an earliest moment for a line that comes during the search (its reader
  // thread may run only milliseconds after the line came, on a busy processor).
  std::atomic<bool> watch_input{false};
  std::atomic<int64_t> input_quiet_at{0};
};

// The front end's side, safe while the search runs. A search takes them up within a check
// interval; a waiting one at once.
void RequestStop(SearchSignals* signals);
void RequestPonderHit(SearchSignals* signals, int64_t now);
void RequestReady(SearchSignals* signals);
// The readiness questions not yet answered, now taken (the search's end answers them).
int32_t TakeReadyRequests(SearchSignals* signals);
// Before a search is handed over: no signal left from the last one.
void ClearSignals(SearchSignals* signals);

// Monotonic milliseconds; only differences are meaningful.
int64_t ClockMs();
// A count of milliseconds in the 32 bits the limits keep, clamped at either end.
inline int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The earliest moment at which a line found waiting at `woke` can have come: the last check
// point that found none, while the search is still looking (one at most QUIET_INPUT_FRESH_MS
// before), else `woke` itself.
inline constexpr int64_t QUIET_INPUT_FRESH_MS = 20;
int64_t InputArrivedAtOrAfter(const SearchSignals* signals, int64_t woke);

// A search is timed when go gave a clock field or a move time, whatever its value (zero and
// negative clocks get the smallest budget). Depth, node and mate searches without one run to
// their own limit.
inline bool HasClock(const SearchLimits& limits) { return limits.timed != 0; }
void UpdateElapsed(Engine* engine);

// A ponderhit at the time `at`: a ponder search becomes a timed one, its budget counted as if
// it had started then. Anything but a ponder search ignores it.
void PonderHit(Engine* engine, int64_t at);
// An infinite or ponder search that has ended by itself may not answer before the GUI says
// stop (or ponderhit): waits for that signal. A search without signals has nobody to wait
// for and ends the wait at once. Leaves stopped set.
void WaitForStopOrPonderHit(Engine* engine);

// Check point at ply moves from the root: the other threads, the signals, the clock, and a
// progress report.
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
    else if (engine->pool_hooks != nullptr)
      engine->pool_hooks->check_point(engine, ply);
  }
}
