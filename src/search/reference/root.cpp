#include "search/reference/search.h"

#include "search/control.h"
#include "search/engine.h"
#include "search/node.h"
#include "search/root.h"

namespace reference {

int RootIteration(Engine* engine, int d) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  MoveList* list = &state->plies[0].list;
  const int multi_pv = engine->multi_pv;
  const int32_t mate_target = engine->limits.mate;

  SortRootList(list);
  state->iteration = d;
  int32_t alpha = -MATE;
  int32_t best = -MATE;
  MoveEntry* marked = nullptr;
  if (state->root_spent_depth != d) {
    state->root_spent_depth = d;
    state->root_spent_count = 0;
    state->iteration_start_nodes = stats->nodes;
  }
  int64_t nodes_before = stats->nodes;
  int k = 0;

  for (MoveEntry* e = list->begin; e != list->end; ++e) {
    const Move move = e->move;
    ++k;
    ++stats->nodes;
    SetMove(pos, move);
    ReportCurrMove(engine, move, k);

    int32_t score = 0;
    bool enter = false;
    const int new_depth = d - 1;
    if (k <= multi_pv) {
      // The first multi_pv moves get the full window, so each of their lines is exact.
      score = -SearchPV(-MATE, -alpha, 1, new_depth, engine);
      enter = score > -MATE;
    } else {
      ++stats->pv_zw_searches;
      const bool tactical = pos->in_check || MoveCaptured(move) != 0;
      int32_t R = 0;
      if (!tactical) {
        R = lmr_table[1][d < 63 ? d : 63][k - 1 < 63 ? k - 1 : 63];
        if (R >= new_depth) R = new_depth - 1;
      }
      if (R > 0) {
        ++stats->lmr_reductions;
        score = -SearchZW(-alpha, 1, new_depth - R, engine);
        if (score > alpha) {
          ++stats->lmr_fail_highs;
          score = -SearchZW(-alpha, 1, new_depth, engine);
        }
      } else {
        score = -SearchZW(-alpha, 1, new_depth, engine);
      }
      // A fail high is searched again with the full window, not above the old bound.
      if (score > alpha) {
        ++stats->pv_fail_highs;
        score = -SearchPV(-MATE, MATE, 1, new_depth, engine);
        enter = score > alpha;
      }
    }

    if (enter) {
      UpdatePv(state, move, 0);
      StorePvLine(engine, d, score, 0, state->plies[0].pv);
      if (score > best) marked = e;
      if (mate_target != 0 && score >= MATE_THRESHOLD && mate_target == (MATE + 1 - score) / 2) {
        // Only the exact distance asked for ends the search; a shorter mate does not.
        UnsetMove(pos);
        e->score = RootNodeScore(stats->nodes - nodes_before);
        engine->limits.elapsed = static_cast<int32_t>(ClockMs() - engine->limits.start_time);
        engine->best_move = engine->pv_lines[0].moves[0];
        engine->ponder_move = engine->pv_lines[0].moves[1];
        ReportIteration(engine);
        return 1;
      }
      if (k >= multi_pv) {
        alpha = engine->pv_lines[multi_pv - 1].score;
        best = engine->pv_lines[0].score;
      }
    }

    // The move is still on the board, so an abort here takes back exactly this move.
    CheckTime(engine, 1);
    UnsetMove(pos);
    e->score = RootNodeScore(stats->nodes - nodes_before);
    const int64_t spent = AddRootSpent(state, move, stats->nodes - nodes_before);
    if (e == marked) state->best_move_nodes = spent;
    nodes_before = stats->nodes;
  }

  if (marked == nullptr) state->best_move_nodes = 0;
  state->iteration_nodes = stats->nodes - state->iteration_start_nodes;
  if (marked != nullptr) marked->score = ROOT_BEST_SCORE;
  return 0;
}

}  // namespace reference
