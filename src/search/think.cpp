#include "search/think.h"

#include "movegen/movelist.h"
#include "search/control.h"
#include "search/iteration.h"
#include "search/params.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/syzygy.h"
#include "search/threads.h"
#include "search/ttable.h"

namespace {

// What a clock of t ms keeps back from any plan: max(50 ms, 5 %).
inline int64_t ClockMargin(int64_t t) { return t / 20 > 50 ? t / 20 : 50; }

// What the time manager remembers between iterations.
struct TimeManager {
  Move last_best;
  int32_t last_score;
  int stable_iterations;
};

// After an iteration: whether another one may start under the soft limit.
bool SoftTimeLeft(Engine* engine, TimeManager* manager, int root_moves) {
  const SearchLimits& limits = engine->limits;
  const Move best = engine->pv_lines[0].moves[0];
  const int32_t score = engine->pv_lines[0].score;
  const bool first = manager->last_best == NULL_MOVE;
  manager->stable_iterations = !first && best == manager->last_best ? manager->stable_iterations + 1 : 0;
  const int32_t drop = first ? 0 : manager->last_score - score;
  manager->last_best = best;
  manager->last_score = score;
  if (limits.soft_budget <= 0 || limits.infinite || engine->pondering) return true;
  // With one legal move there is nothing to think about.
  if (root_moves == 1) return false;
  int64_t scale = 100;
  if (manager->stable_iterations == 0) scale += params::TIME_UNSTABLE_PERCENT;
  if (manager->stable_iterations >= params::TIME_STABLE_ITERATIONS) scale -= params::TIME_STABLE_PERCENT;
  if (drop > params::TIME_DROP_SMALL) scale += params::TIME_DROP_PERCENT;
  if (drop > params::TIME_DROP_LARGE) scale += params::TIME_DROP_PERCENT;
  // The more of the iteration's work went to the best move, the less an alternative is
  // threatening it: from twice the time when it took none down to three quarters when it
  // took all.
  const SearchState& state = engine->state;
  if (state.iteration_nodes > 0) {
    const int64_t share = state.best_move_nodes * 100 / state.iteration_nodes;
    scale = scale * (params::TIME_NODE_SHARE_BASE - share) * params::TIME_NODE_SHARE_FACTOR / 10000;
  }
  return int64_t{limits.elapsed} * 100 <
         int64_t{limits.soft_budget} * scale * params::TIME_ITERATION_START_PERCENT / 100;
}

}  // namespace

void AllocateTime(Engine* engine) {
  SearchLimits& limits = engine->limits;
  const bool white = engine->pos.side_to_move == WHITE;
  int64_t t = white ? limits.wtime : limits.btime;
  // What the GUI, the network or the machine add to every move is not ours to spend.
  if (t > 0) t = t > engine->move_overhead ? t - engine->move_overhead : 1;
  const int64_t i = white ? limits.winc : limits.binc;
  const int64_t n = limits.movestogo > 0 ? int64_t{limits.movestogo} + 1 : 30;

  int64_t budget = limits.movetime > 0 ? int64_t{limits.movetime} : t / n + i / 2;
  // Never plan past the clock: with a large increment and little time left, t/n + i/2 is
  // more than the time on the clock. Leave its margin, and search at least 1 ms.
  if (t != 0 || limits.movetime <= 0) {
    if (budget > t - ClockMargin(t)) budget = t - ClockMargin(t);
  }
  if (budget < 1) budget = 1;
  limits.budget = ClampToInt32(budget);
  limits.reserve = ClampToInt32(i / 4 + budget / 4);
  limits.soft_budget = 0;

  // The reference engine keeps the single budget.
  if (!engine->reference_engine && limits.movetime <= 0 && HasClock(limits)) {
    // Soft: the share of the clock a move may normally take; no iteration starts past it.
    // Hard: what a move in trouble may take, never more than a quarter of what is left.
    const int64_t margin = ClockMargin(t);
    const int64_t moves = limits.movestogo > 0 ? int64_t{limits.movestogo} + 1 : params::TIME_MOVES_TO_GO;
    int64_t soft = t / moves + i * params::TIME_SOFT_INCREMENT_PERCENT / 100;
    int64_t hard = soft * params::TIME_HARD_FACTOR;
    const int64_t cap = (t - margin) / (limits.movestogo == 1 ? 1 : params::TIME_HARD_CLOCK_DIVISOR) + i / 2;
    if (hard > cap) hard = cap;
    if (hard > t - margin) hard = t - margin;
    if (soft > hard) soft = hard;
    limits.budget = ClampToInt32(hard < 1 ? 1 : hard);
    limits.soft_budget = ClampToInt32(soft < 1 ? 1 : soft);
  }

  if (DebugMode(engine)) engine->host->ReportTimeAllocation(*engine);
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

  // The engine is chosen once: the engine's own search, or the reference engine, which keeps no
  // histories, has no soft time limit and plays only completed iterations.
  const bool reference_engine = engine->reference_engine != 0;
  const IterationFn iterate = EngineIteration(engine);

  InitSearch(engine);
  if (!reference_engine) AgeHistory(engine);
  ClearPvLines(engine);
  TTableNextSeq(&engine->ttable);
  limits.start_time = ClockMs();
  limits.elapsed = 0;
  if (!limits.infinite) AllocateTime(engine);

  if (!limits.searchmoves) {
    InitMoveList(root, state->entries, pos);
    GenerateLegalMoves(root);
  }
  // The engine's own search plays only the moves that keep the tables' value of the root.
  RankTablebaseRoot(engine);
  root->count = static_cast<int32_t>(root->end - root->begin);
  if (root->count == 0) {
    engine->stopped = 1;
    engine->searching = 0;
    return 0;
  }
  BeginWeakenedSearch(engine);

  TimeManager manager{};
  StartHelpers(engine);
  int completed = 0;  // the deepest iteration this thread completed
  try {
    const int last = depth_limit >= 1 && depth_limit <= 63 ? depth_limit : 63;
    if (depth_limit >= 0) {
      for (int d = 1;; ++d) {
        if (iterate(engine, d)) {
          mate_found = true;
          break;
        }
        completed = d;
        UpdateElapsed(engine);
        engine->best_move = engine->pv_lines[0].moves[0];
        engine->ponder_move = engine->pv_lines[0].moves[1];
        RecordWeakenedIteration(engine);
        ReportIteration(engine);
        if (d >= last) break;
        if (!reference_engine && !SoftTimeLeft(engine, &manager, root->count)) break;
      }
    }
  } catch (const SearchAborted& abort) {
    // The node limit is the search's own end: the abort set stopped, the GUI did not.
    self_ended = abort.at_limit;
    if (self_ended) engine->stopped = 0;
    // The best line of the unfinished iteration beats the last finished one: it either
    // came first or replaced it by searching better.
    if (!reference_engine && engine->pv_lines[0].moves[0] != NULL_MOVE) {
      const Move reported = engine->best_move;
      engine->best_move = engine->pv_lines[0].moves[0];
      engine->ponder_move = engine->pv_lines[0].moves[1];
      // The last line a GUI was shown must begin with the move it is given.
      if (engine->best_move != reported) {
        UpdateElapsed(engine);
        ReportIteration(engine);
      }
    }
  }

  // The helpers' work ends with the main search's; a mate it found is its own answer.
  StopHelpers(engine);
  if (!mate_found) TakeDeeperHelperMove(engine, completed);

  if (self_ended) WaitForStopOrPonderHit(engine);
  engine->stopped = 1;
  UpdateElapsed(engine);

  // A legal answer whenever there is a legal move: with no iteration completed, the first
  // root move in its current order.
  if (engine->best_move == NULL_MOVE) {
    engine->best_move = root->begin->move;
    engine->ponder_move = NULL_MOVE;
  }
  // A mate that go asked for is played as found.
  EndWeakenedSearch(engine, !mate_found);
  if (mate_found) {
    ReportBestMove(engine, engine->best_move, engine->ponder_move);
    if (DebugMode(engine)) ReportStatistics(engine);
  } else {
    if (DebugMode(engine)) ReportStatistics(engine);
    ReportBestMove(engine, engine->best_move, engine->ponder_move);
  }
  engine->searching = 0;
  return 1;
}
