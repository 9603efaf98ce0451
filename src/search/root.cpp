#include "search/root.h"

#include <cstring>

#include "search/alphabeta.h"
#include "search/control.h"
#include "search/engine.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/ttable.h"

void ClearPvLines(Engine* engine) {
  for (PvLine& line : engine->pv_lines) {
    line.score = -MATE;
    line.depth = 0;
    std::memset(line.moves, 0, sizeof line.moves);
  }
}

namespace {

// Lines kept: multi_pv, but never more than there are root moves. With fewer moves the
// replacement rule below would otherwise fill the spare records with the lines of an
// earlier iteration and keep them, and they would be reported as current.
int KeptLines(const Engine* engine) {
  const MoveList& root = engine->state.plies[0].list;
  const int moves = root.begin != nullptr ? static_cast<int>(root.end - root.begin) : 0;
  return moves > 0 && moves < engine->multi_pv ? moves : engine->multi_pv;
}

}  // namespace

void StorePvLine(Engine* engine, int32_t depth, int32_t score, int32_t kind, const Move* row) {
  PvLine* lines = engine->pv_lines;
  const int n = KeptLines(engine);
  // Overwrite the weakest kept line: an older iteration first, then a lower score.
  PvLine* choice = &lines[0];
  for (int k = 1; k < n; ++k)
    if (lines[k].depth < choice->depth || lines[k].score < choice->score) choice = &lines[k];
  choice->score = score;
  choice->depth = depth;
  choice->kind = kind;
  std::memcpy(choice->moves, row, sizeof choice->moves);

  // Deepest first, best first within a depth.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int k = n - 1; k >= 1; --k) {
      PvLine& a = lines[k - 1];
      PvLine& b = lines[k];
      if (b.depth > a.depth || (b.depth == a.depth && b.score > a.score)) {
        PvLine t;
        t.score = a.score;
        t.depth = a.depth;
        std::memcpy(t.moves, a.moves, sizeof t.moves);
        a.score = b.score;
        a.depth = b.depth;
        std::memcpy(a.moves, b.moves, sizeof a.moves);
        b.score = t.score;
        b.depth = t.depth;
        std::memcpy(b.moves, t.moves, sizeof b.moves);
        swapped = true;
      }
    }
  }
}

void SortRootList(MoveList* list) {
  const int count = static_cast<int>(list->end - list->begin);
  if (count < 2) return;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (MoveEntry* e = list->end - 1; e > list->begin; --e) {
      if (e[-1].score < e->score) {
        const MoveEntry t = e[-1];
        e[-1] = *e;
        *e = t;
        swapped = true;
      }
    }
  }
}

int64_t AddRootSpent(SearchState* state, Move move, int64_t nodes) {
  for (int i = 0; i < state->root_spent_count; ++i) {
    if (state->root_spent[i].move == move) return state->root_spent[i].nodes += nodes;
  }
  if (state->root_spent_count >= MAX_MOVES) return nodes;
  state->root_spent[state->root_spent_count++] = {move, nodes};
  return nodes;
}

int RootIteration(Engine* engine, int d, int32_t window_alpha, int32_t window_beta, int32_t* score_out) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  MoveList* list = &state->plies[0].list;
  const int multi_pv = engine->multi_pv;
  const int32_t mate_target = engine->limits.mate;

  SortRootList(list);
  state->iteration = d;
  int32_t alpha = window_alpha;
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
    NoteMove(state, 0, pos->side_to_move, move);
    SetMove(pos, move);
    ReportCurrMove(engine, move, k);

    int32_t score = 0;
    bool enter = false;
    const int new_depth = d - 1 + (pos->in_check && d < MAX_PLY - 5 ? 1 : 0);
    if (k <= multi_pv) {
      // The first multi_pv moves get the widest window, so each of their lines is exact.
      score = -SearchPV(-window_beta, -alpha, 1, new_depth, engine);
      // Below the window a line is only a bound: the iteration is searched again.
      enter = score > window_alpha;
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
      // A fail high is searched again with the widest window, not above the old bound.
      if (score > alpha) {
        ++stats->pv_fail_highs;
        score = -SearchPV(-window_beta, -window_alpha, 1, new_depth, engine);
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
      if (score >= window_beta) {
        // Above the window: the iteration is searched again, this move first.
        UnsetMove(pos);
        for (MoveEntry* other = list->begin; other != list->end; ++other)
          if (other->score == ROOT_BEST_SCORE) other->score = RootNodeScore(0);
        e->score = ROOT_BEST_SCORE;
        AddRootSpent(state, move, stats->nodes - nodes_before);
        if (score_out != nullptr) *score_out = score;
        return 0;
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
  if (score_out != nullptr) *score_out = marked != nullptr ? engine->pv_lines[0].score : window_alpha;
  return 0;
}
