#include "search/alphabeta.h"

#include <cmath>

#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/think.h"
#include "search/ttable.h"

int32_t lmr_table[2][64][64];

void InitLmrTables() {
  constexpr double ZW_FACTOR = 2.0 / 3.0;
  constexpr double PV_FACTOR = 1.0 / 3.0;
  for (int d = 0; d < 64; ++d) {
    for (int m = 0; m < 64; ++m) {
      // ln(0) is never consulted; keep those entries at 0.
      const double x = d > 0 && m > 0 ? std::log(static_cast<double>(m)) * std::log(static_cast<double>(d)) : 0.0;
      const double zw = x * ZW_FACTOR;
      const double pv = x * PV_FACTOR;
      lmr_table[0][d][m] = zw >= 1.0 ? static_cast<int32_t>(std::floor(zw)) : 0;
      lmr_table[1][d][m] = pv >= 1.0 ? static_cast<int32_t>(std::floor(pv)) : 0;
    }
  }
}

int32_t LmrReduction(int kind, int depth, int m) {
  int32_t r = lmr_table[kind][depth < 63 ? depth : 63][m < 63 ? m : 63];
  if (depth <= r) r = depth - 1;
  return r;
}

int IsDraw(const Position* pos) {
  const int h = pos->hm_clock;
  if (h <= 3) return 0;
  if (h >= 100) return 1;
  // Only positions with the same side to move, and none before the last irreversible move.
  for (int d = 2; d <= h && d <= pos->halfmove_count; d += 2)
    if (pos->history[pos->halfmove_count - d].poskey == pos->poskey) return 2;
  return 0;
}

namespace {

inline void InitNodeList(Engine* engine, int ply) {
  SearchPly* plies = engine->state.plies;
  InitMoveList(&plies[ply].list, plies[ply - 1].list.end, &engine->pos);
}

// Set right after the move from ply is made: checks and captures that restore the root's
// material balance are neither reduced nor pruned below.
inline void ApplyReducibleRule(Engine* engine, int ply, Move m) {
  const Position* pos = &engine->pos;
  const int32_t* root_material = engine->state.root_material;
  uint8_t reducible = 1;
  if (pos->in_check) reducible = 0;
  if (MoveCaptured(m) != 0 && pos->material[WHITE] == root_material[WHITE] && pos->material[BLACK] == root_material[BLACK])
    reducible = 0;
  engine->state.plies[ply].reducible = reducible;
}

inline void UpdateKillers(SearchPly* node, Move m, int32_t score) {
  if (score >= MATE_THRESHOLD)
    UpdateKillerSlots(node->mate_killers, m);
  else if (MoveCaptured(m) == 0)
    UpdateKillerSlots(node->killers, m);
}

}  // namespace

int32_t SearchZW(int32_t beta, int ply, int depth, Engine* engine) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  const SearchPly* parent = &state->plies[ply - 1];

  NodeEntryCheck(engine, ply);
  InitNodeList(engine, ply);
  if (IsDraw(pos) != 0) return 0;

  // Step 1: the table may settle the node at once.
  int32_t v = beta - 1;
  const int r = TTableQuery(engine, &v, beta, ply, depth);
  if (r == 2) {
    ++stats->tt_hits;
    return beta - 1;
  }
  if (r == 4) {
    ++stats->tt_hits;
    return beta;
  }
  if (r == 1) {
    ++stats->tt_hits;
    return v >= beta ? beta : beta - 1;
  }

  if (depth == 0) return Quiesce(beta - 1, beta, ply, NO_EVAL, engine);

  // Step 2: futility pruning and razoring, only below a quiet move that was not a check.
  if (depth <= 2 && parent->reducible) {
    const int32_t e = Evaluate(engine, beta - 1, beta);
    if (depth == 1 && e + 300 < beta) {
      ++stats->futility_prunes;
      return Quiesce(beta - 1, beta, ply, e, engine);
    }
    if (depth == 2 && e + 900 < beta) {
      ++stats->razor_prunes;
      return Quiesce(beta - 1, beta, ply, e, engine);
    }
  }

  // Step 3: null move, not in pawn endings and thin material where zugzwang is common.
  if (r != AVOID_NULL && pos->material[WHITE] > 900 && pos->material[BLACK] > 900 && !parent->null_made &&
      !pos->in_check) {
    ++stats->null_tries;
    SetMove(pos, NULL_MOVE);
    node->null_made = 1;
    v = depth <= 3 ? -Quiesce(-beta, 1 - beta, ply + 1, NO_EVAL, engine)
                   : -SearchZW(1 - beta, ply + 1, depth - 3, engine);
    node->null_made = 0;
    UnsetMove(pos);
    if (v >= beta) {
      ++stats->null_cutoffs;
      TTableStore(engine, ply, depth, BOUND_LOWER, beta, NULL_MOVE);
      return beta;
    }
  }

  // Step 4: the moves, late quiet ones reduced and searched again when they fail high.
  MoveList* list = &node->list;
  GenerateLegalMoves(list);
  ScoreMoves(node);
  Move m = PickMove(list);
  if (m == 0) return pos->in_check ? ply - MATE : 0;
  do {
    ++stats->zw_moves;
    ++stats->nodes;
    SetMove(pos, m);
    ApplyReducibleRule(engine, ply, m);
    int32_t R = 0;
    if (node->reducible && (R = LmrReduction(0, depth, list->picked)) > 0) {
      ++stats->lmr_reductions;
      v = -SearchZW(1 - beta, ply + 1, depth - 1 - R, engine);
      if (v >= beta) {
        ++stats->lmr_fail_highs;
        v = -SearchZW(1 - beta, ply + 1, depth - 1, engine);
      }
    } else {
      v = -SearchZW(1 - beta, ply + 1, depth - 1, engine);
    }
    UnsetMove(pos);
    if (v >= beta) {
      UpdateKillers(node, m, v);
      TTableStore(engine, ply, depth, BOUND_LOWER, beta, m);
      ++stats->zw_cutoffs;
      return beta;
    }
  } while ((m = PickMove(list)) != 0);

  TTableStore(engine, ply, depth, BOUND_UPPER, beta - 1, NULL_MOVE);
  return beta - 1;
}

int32_t SearchPV(int32_t alpha, int32_t beta, int ply, int depth, Engine* engine) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  MoveList* list = &node->list;

  // The row is ended first, so that a node left through the draw test or the table hands
  // its parent no moves that an earlier sibling wrote there.
  node->pv[ply] = NULL_MOVE;
  NodeEntryCheck(engine, ply);
  InitNodeList(engine, ply);
  if (IsDraw(pos) != 0) return 0;

  // Step 1: table probe; an exact value inside the window ends the node with its move.
  int32_t v = alpha;
  const int r = TTableQuery(engine, &v, beta, ply, depth);
  if (r == 2) {
    ++stats->tt_hits;
    return alpha;
  }
  if (r == 4) {
    ++stats->tt_hits;
    return beta;
  }
  if (r == 1) {
    ++stats->tt_hits;
    if (v >= beta) return v;
    // The table knows this move only, not its continuation; the line gets it only if it is
    // legal here (other threads write the table too).
    node->pv[ply] = IsLegalMove(list, list->hash_move) ? list->hash_move : NULL_MOVE;
    if (ply + 1 < MAX_PLY) node->pv[ply + 1] = NULL_MOVE;
    return v;
  }

  if (depth == 0) return Quiesce(alpha, beta, ply, NO_EVAL, engine);

  // Step 2: internal iterative deepening finds a first move to search when the table has none.
  if (list->hash_move == 0 && depth > 2) {
    ++stats->iid_calls;
    SearchPV(alpha, beta, ply, depth - 2, engine);
    InitNodeList(engine, ply);
    TTableBestMove(engine, &list->hash_move);
  } else if (list->hash_move != 0) {
    ++stats->tt_moves;
  }

  // Step 3: the first move with the open window, the others with a zero window first.
  GenerateLegalMoves(list);
  ScoreMoves(node);
  Move m = PickMove(list);
  if (m == 0) {
    node->pv[ply] = NULL_MOVE;
    return pos->in_check ? ply - MATE : 0;
  }
  int flag = BOUND_UPPER;
  Move best = NULL_MOVE;
  bool first = true;
  do {
    ++stats->nodes;
    SetMove(pos, m);
    ApplyReducibleRule(engine, ply, m);
    if (first) {
      v = -SearchPV(-beta, -alpha, ply + 1, depth - 1, engine);
      first = false;
    } else {
      ++stats->pv_zw_searches;
      int32_t R = 0;
      if (node->reducible && (R = LmrReduction(1, depth, list->picked)) > 0) {
        ++stats->lmr_reductions;
        v = -SearchZW(-alpha, ply + 1, depth - 1 - R, engine);
        if (v > alpha) {
          ++stats->lmr_fail_highs;
          v = -SearchZW(-alpha, ply + 1, depth - 1, engine);
        }
      } else {
        v = -SearchZW(-alpha, ply + 1, depth - 1, engine);
      }
      if (v > alpha) {
        ++stats->pv_fail_highs;
        v = -SearchPV(-beta, -alpha, ply + 1, depth - 1, engine);
      }
    }
    UnsetMove(pos);
    if (v > alpha) {
      if (v >= beta) {
        UpdateKillers(node, m, v);
        TTableStore(engine, ply, depth, BOUND_LOWER, v, m);
        return beta;
      }
      alpha = v;
      UpdatePv(state, m, ply);
      flag = BOUND_EXACT;
      best = m;
    }
  } while ((m = PickMove(list)) != 0);

  TTableStore(engine, ply, depth, flag, alpha, best);
  return alpha;
}
