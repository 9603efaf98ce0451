/*
 * Carries requests from a front end's thread to the search and ends or extends the search
 * accordingly. The Request functions set an atomic field and then raise a shared count; the search
 * picks the fields up on its own thread, in CheckTime while it runs or in WaitForStopOrPonderHit
 * once it has finished. An abort undoes the moves made and throws SearchAborted, so no search
 * frame has to pass a stop result back.
 */
#include "search/control.h"

#include <poll.h>

#include <chrono>

namespace {

// Callers store their request before this. With the count raised first, a waiter could read the
// new count, miss the request and sleep on.
void Signal(SearchSignals* signals) {
  signals->count.fetch_add(1, std::memory_order_release);
  signals->count.notify_all();
}

// The signals taken up on the search's own thread: a ponderhit changes the limits, a stop
// sets stopped.
void TakeUpSignals(Engine* engine) {
  SearchSignals* signals = engine->signals;
  if (signals == nullptr) return;
  const int64_t at = signals->ponderhit_at.exchange(0, std::memory_order_acquire);
  if (at != 0) PonderHit(engine, at);
  if (signals->stop.load(std::memory_order_acquire)) engine->stopped = 1;
}

// Readiness questions of a search that goes on are answered now; those of a search that
// ends with the signals just taken up wait for its answer, which they came after.
void AnswerReadiness(Engine* engine) {
  SearchSignals* signals = engine->signals;
  if (signals == nullptr || signals->ready_requests.load(std::memory_order_relaxed) == 0) return;
  // The exchange may still return 0 if another thread took the requests after the test above.
  const int32_t n = TakeReadyRequests(signals);
  if (n > 0) engine->host->AnswerReady(*engine, n);
}

[[noreturn]] void Unwind(Engine* engine, int ply, bool at_limit) {
  // The ply must be exactly the number of moves made since the root, or the position left behind
  // is not the root's.
  for (int k = 0; k < ply; ++k) UnsetMove(&engine->pos);
  engine->stopped = 1;
  throw SearchAborted{at_limit};
}

}  // namespace

void RequestStop(SearchSignals* signals) {
  signals->stop.store(true, std::memory_order_release);
  Signal(signals);
}

void RequestPonderHit(SearchSignals* signals, int64_t now) {
  // A time of 0 would read as no ponderhit, so it is stored as 1.
  signals->ponderhit_at.store(now != 0 ? now : 1, std::memory_order_release);
  Signal(signals);
}

void RequestReady(SearchSignals* signals) {
  signals->ready_requests.fetch_add(1, std::memory_order_release);
  Signal(signals);
}

int32_t TakeReadyRequests(SearchSignals* signals) { return signals->ready_requests.exchange(0, std::memory_order_acquire); }

// The count is left alone, since a waiter only looks for a change in it.
void ClearSignals(SearchSignals* signals) {
  signals->stop.store(false, std::memory_order_relaxed);
  signals->ponderhit_at.store(0, std::memory_order_relaxed);
  signals->ready_requests.store(0, std::memory_order_relaxed);
}

int64_t ClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void UpdateElapsed(Engine* engine) { engine->limits.elapsed = ClampToInt32(ClockMs() - engine->limits.start_time); }

// Elapsed time still runs from start_time, so the pondered time is added to the budget. With a
// start at 1000, a hit at 4000 and a budget of 500, the budget becomes 3500, which leaves 500 ms
// after the hit. A soft budget of 0 means none and stays 0.
void PonderHit(Engine* engine, int64_t at) {
  if (!engine->pondering) return;
  engine->pondering = 0;
  SearchLimits* limits = &engine->limits;
  const int64_t pondered = at - limits->start_time;
  const int64_t budget = limits->budget + pondered;
  limits->budget = budget > INT32_MAX ? INT32_MAX : static_cast<int32_t>(budget);
  if (limits->soft_budget > 0) {
    const int64_t soft = limits->soft_budget + pondered;
    limits->soft_budget = soft > INT32_MAX ? INT32_MAX : static_cast<int32_t>(soft);
  }
}

void WaitForStopOrPonderHit(Engine* engine) {
  SearchSignals* signals = engine->signals;
  if (signals != nullptr) {
    for (;;) {
      // Read before the signals are taken up: one that comes in between changes the count, and the
      // wait below returns at once.
      const uint32_t seen = signals->count.load(std::memory_order_acquire);
      TakeUpSignals(engine);
      if (engine->stopped || !(engine->limits.infinite || engine->pondering)) break;
      AnswerReadiness(engine);
      signals->count.wait(seen, std::memory_order_acquire);
    }
  }
  engine->stopped = 1;
}

void AbortSearch(Engine* engine, int ply) { Unwind(engine, ply, false); }

void AbortSearchAtNodeLimit(Engine* engine, int ply) { Unwind(engine, ply, true); }

// Only the readiness of standard input is looked at: the line stays for the front end's reader.
void NoteQuietInput(SearchSignals* signals) {
  if (signals == nullptr || !signals->watch_input.load(std::memory_order_relaxed)) return;
  pollfd fd = {0, POLLIN, 0};
  // A timeout of 0 makes poll return immediately, and only a result of 0, nothing ready, counts as
  // quiet; an error does not.
  if (poll(&fd, 1, 0) == 0) signals->input_quiet_at.store(ClockMs(), std::memory_order_relaxed);
}

int64_t InputArrivedAtOrAfter(const SearchSignals* signals, int64_t woke) {
  const int64_t quiet = signals->input_quiet_at.load(std::memory_order_relaxed);
  // For woke at 1000, a quiet mark of 990 gives 990, but 970 is 30 ms old and gives 1000.
  return quiet != 0 && quiet <= woke && woke - quiet <= QUIET_INPUT_FRESH_MS ? quiet : woke;
}

void CheckTime(Engine* engine, int ply) {
  if (engine->pool_hooks != nullptr) engine->pool_hooks->check_point(engine, ply);
  // Comes before the clock test, so that a ponderhit has already lengthened the budget when
  // elapsed is compared with it.
  TakeUpSignals(engine);
  NoteQuietInput(engine->signals);
  SearchLimits& limits = engine->limits;
  UpdateElapsed(engine);
  if (!engine->pondering && !limits.infinite && limits.elapsed > limits.budget && HasClock(limits)) {
    engine->stopped = 1;
    AbortSearch(engine, ply);
  }
  if (engine->stopped) AbortSearch(engine, ply);
  AnswerReadiness(engine);
  const int64_t nodes = engine->state.stats.nodes;
  // Reports at multiples of 2097152 nodes. progress_nodes prevents a second report at the same
  // count and, being reset to 0, a report at node 0.
  if ((nodes & (PROGRESS_INTERVAL - 1)) == 0 && nodes != engine->state.progress_nodes) {
    engine->state.progress_nodes = nodes;
    ReportProgress(engine);
  }
}
