#include "search/think.h"

#include <chrono>

#include "movegen/movelist.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/ttable.h"

int64_t ClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void InitSearch(Engine* engine) {
  SearchState* state = &engine->state;
  state->iteration = 0;
  state->stats = SearchStats{};
  state->progress_nodes = 0;
  state->root_material[WHITE] = engine->pos.material[WHITE];
  state->root_material[BLACK] = engine->pos.material[BLACK];
}

namespace {

inline int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A search is timed when go gave a clock, an increment or a move time. Depth, node and
// mate searches without one run to their own limit.
inline bool HasClock(const SearchLimits& limits) {
  return limits.wtime != 0 || limits.btime != 0 || limits.winc != 0 || limits.binc != 0 || limits.movetime > 0;
}

inline void UpdateElapsed(Engine* engine) {
  engine->limits.elapsed = ClampToInt32(ClockMs() - engine->limits.start_time);
}

// An infinite or ponder search that has ended by itself may not answer before the GUI says
// stop (or ponderhit): keep serving commands until then.
void WaitForStop(Engine* engine) {
  while (!engine->stopped && (engine->limits.infinite || engine->pondering)) engine->host->WaitForCommand(*engine);
}

}  // namespace

void AllocateTime(Engine* engine) {
  SearchLimits& limits = engine->limits;
  const bool white = engine->pos.side_to_move == WHITE;
  const int64_t t = white ? limits.wtime : limits.btime;
  const int64_t i = white ? limits.winc : limits.binc;
  const int64_t n = limits.movestogo > 0 ? int64_t{limits.movestogo} + 1 : 30;

  int64_t budget = limits.movetime > 0 ? int64_t{limits.movetime} : t / n + i / 2;
  // Never plan past the clock: with a large increment and little time left, t/n + i/2 is
  // more than the time on the clock. Leave max(50 ms, 5%) of it, and search at least 1 ms.
  if (t != 0 || limits.movetime <= 0) {
    const int64_t margin = t / 20 > 50 ? t / 20 : 50;
    if (budget > t - margin) budget = t - margin;
  }
  if (budget < 1) budget = 1;
  limits.budget = ClampToInt32(budget);
  limits.reserve = ClampToInt32(i / 4 + budget / 4);

  if (engine->debug_mode) engine->host->ReportTimeAllocation(*engine);
}

[[noreturn]] static void Unwind(Engine* engine, int ply, bool at_limit) {
  for (int k = 0; k < ply; ++k) UnsetMove(&engine->pos);
  engine->stopped = 1;
  throw SearchAborted{at_limit};
}

void AbortSearch(Engine* engine, int ply) { Unwind(engine, ply, false); }

void AbortSearchAtNodeLimit(Engine* engine, int ply) { Unwind(engine, ply, true); }

void CheckTime(Engine* engine, int ply) {
  if (engine->pool != nullptr) ThreadCheckPoint(engine, ply);
  SearchLimits& limits = engine->limits;
  UpdateElapsed(engine);
  if (!engine->pondering && !limits.infinite && limits.elapsed > limits.budget && HasClock(limits)) {
    engine->stopped = 1;
    AbortSearch(engine, ply);
  }
  if (engine->stopped) AbortSearch(engine, ply);
  const int64_t nodes = engine->state.stats.nodes;
  PollInput(engine);
  if (engine->stopped) AbortSearch(engine, ply);
  if ((nodes & (PROGRESS_INTERVAL - 1)) == 0 && nodes != engine->state.progress_nodes) {
    engine->state.progress_nodes = nodes;
    ReportProgress(engine);
  }
}

int Think(Engine* engine) {
  Position* pos = &engine->pos;
  SearchLimits& limits = engine->limits;
  SearchState* state = &engine->state;
  MoveList* root = &state->plies[0].list;

  engine->searching = 1;
  engine->best_move = engine->ponder_move = NULL_MOVE;
  const int32_t depth_limit = limits.depth;
  bool self_ended = true;  // false when stop or the clock ended the search
  bool mate_found = false;

  InitSearch(engine);
  ClearPvLines(engine);
  TTableNextSeq(&engine->ttable);
  limits.start_time = ClockMs();
  limits.elapsed = 0;
  if (!limits.infinite) AllocateTime(engine);

  if (!limits.searchmoves) {
    InitMoveList(root, state->entries, pos);
    GenerateLegalMoves(root);
  }
  root->count = static_cast<int32_t>(root->end - root->begin);
  if (root->count == 0) {
    engine->stopped = 1;
    engine->searching = 0;
    return 0;
  }

  StartHelpers(engine);
  int completed = 0;  // the deepest iteration this thread completed
  try {
    const int last = depth_limit >= 1 && depth_limit <= 63 ? depth_limit : 63;
    if (depth_limit >= 0) {
      for (int d = 1;; ++d) {
        if (RootIteration(engine, d)) {
          mate_found = true;
          break;
        }
        completed = d;
        UpdateElapsed(engine);
        engine->best_move = engine->pv_lines[0].moves[0];
        engine->ponder_move = engine->pv_lines[0].moves[1];
        ReportIteration(engine);
        if (d >= last) break;
      }
    }
  } catch (const SearchAborted& abort) {
    // The node limit is the search's own end: the abort set stopped, the GUI did not.
    self_ended = abort.at_limit;
    if (self_ended) engine->stopped = 0;
  }

  // The helpers' work ends with the main search's; a mate it found is its own answer.
  StopHelpers(engine);
  if (!mate_found) TakeDeeperHelperMove(engine, completed);

  if (self_ended) WaitForStop(engine);
  engine->stopped = 1;
  UpdateElapsed(engine);

  // A legal answer whenever there is a legal move: with no iteration completed, the first
  // root move in its current order.
  if (engine->best_move == NULL_MOVE) {
    engine->best_move = root->begin->move;
    engine->ponder_move = NULL_MOVE;
  }
  if (mate_found) {
    ReportBestMove(engine, engine->best_move, engine->ponder_move);
    if (engine->debug_mode) ReportStatistics(engine);
  } else {
    if (engine->debug_mode) ReportStatistics(engine);
    ReportBestMove(engine, engine->best_move, engine->ponder_move);
  }
  engine->searching = 0;
  return 1;
}
