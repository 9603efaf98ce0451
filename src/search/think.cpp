#include "search/think.h"

#include <chrono>

#include "movegen/movelist.h"
#include "search/params.h"
#include "search/reference/search.h"
#include "search/root.h"
#include "search/syzygy.h"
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
  state->best_move_nodes = state->iteration_nodes = 0;
  state->root_spent_count = state->root_spent_depth = 0;
  state->root_material[WHITE] = engine->pos.material[WHITE];
  state->root_material[BLACK] = engine->pos.material[BLACK];
}

namespace {

inline int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A search is timed when go gave a clock field or a move time, whatever its value (zero and
// negative clocks get the smallest budget). Depth, node and mate searches without one run to
// their own limit.
inline bool HasClock(const SearchLimits& limits) { return limits.timed != 0; }

inline void UpdateElapsed(Engine* engine) {
  engine->limits.elapsed = ClampToInt32(ClockMs() - engine->limits.start_time);
}

// An infinite or ponder search that has ended by itself may not answer before the GUI says
// stop (or ponderhit): keep serving commands until then.
void WaitForStop(Engine* engine) {
  while (!engine->stopped && (engine->limits.infinite || engine->pondering)) engine->host->WaitForCommand(*engine);
}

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
  if (manager->stable_iterations == 0) scale += 40;
  if (manager->stable_iterations >= 4) scale -= 30;
  if (drop > 30) scale += 30;
  if (drop > 80) scale += 30;
  // The more of the iteration's work went to the best move, the less an alternative is
  // threatening it: from twice the time when it took none down to three quarters when it
  // took all.
  const SearchState& state = engine->state;
  if (state.iteration_nodes > 0) {
    const int64_t share = state.best_move_nodes * 100 / state.iteration_nodes;
    scale = scale * (160 - share) * 125 / 10000;
  }
  return int64_t{limits.elapsed} * 100 < int64_t{limits.soft_budget} * scale * 6 / 10;
}

}  // namespace

// From depth ASPIRATION_DEPTH, single-line searches use an aspiration window around the last
// score, widened each time it fails.
int Iterate(Engine* engine, int d) {
  using namespace params;
  const int32_t last = engine->pv_lines[0].score;
  if (d < ASPIRATION_DEPTH || engine->multi_pv != 1 || last <= -MATE_THRESHOLD || last >= MATE_THRESHOLD)
    return RootIteration(engine, d);
  int32_t delta = ASPIRATION_WINDOW;
  int32_t alpha = last - delta;
  int32_t beta = last + delta;
  for (;;) {
    int32_t score = 0;
    if (RootIteration(engine, d, alpha, beta, &score)) return 1;
    if (score <= alpha && alpha > -MATE) {
      beta = (alpha + beta) / 2;
      alpha = delta > ASPIRATION_WIDEST ? -MATE : alpha - delta;
    } else if (score >= beta && beta < MATE) {
      beta = delta > ASPIRATION_WIDEST ? MATE : beta + delta;
    } else {
      return 0;
    }
    delta *= 2;
  }
}

IterationFn EngineIteration(const Engine* engine) {
  return engine->reference_engine ? reference::RootIteration : Iterate;
}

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
  // more than the time on the clock. Leave max(50 ms, 5%) of it, and search at least 1 ms.
  if (t != 0 || limits.movetime <= 0) {
    const int64_t margin = t / 20 > 50 ? t / 20 : 50;
    if (budget > t - margin) budget = t - margin;
  }
  if (budget < 1) budget = 1;
  limits.budget = ClampToInt32(budget);
  limits.reserve = ClampToInt32(i / 4 + budget / 4);
  limits.soft_budget = 0;

  // The reference engine keeps the single budget.
  if (!engine->reference_engine && limits.movetime <= 0 && HasClock(limits)) {
    // Soft: the share of the clock a move may normally take; no iteration starts past it.
    // Hard: what a move in trouble may take, never more than a quarter of what is left.
    const int64_t moves = limits.movestogo > 0 ? int64_t{limits.movestogo} + 1 : 25;
    int64_t soft = t / moves + i * 3 / 4;
    int64_t hard = soft * 4;
    const int64_t cap = (t - (t / 20 > 50 ? t / 20 : 50)) / (limits.movestogo == 1 ? 1 : 4) + i / 2;
    if (hard > cap) hard = cap;
    const int64_t margin = t / 20 > 50 ? t / 20 : 50;
    if (hard > t - margin) hard = t - margin;
    if (soft > hard) soft = hard;
    limits.budget = ClampToInt32(hard < 1 ? 1 : hard);
    limits.soft_budget = ClampToInt32(soft < 1 ? 1 : soft);
  }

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

  if (self_ended) WaitForStop(engine);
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
    if (engine->debug_mode) ReportStatistics(engine);
  } else {
    if (engine->debug_mode) ReportStatistics(engine);
    ReportBestMove(engine, engine->best_move, engine->ponder_move);
  }
  engine->searching = 0;
  return 1;
}
