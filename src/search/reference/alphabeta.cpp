#include "search/reference/search.h"

#include "search/busy.h"
#include "search/control.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/ttable.h"

namespace reference {

namespace {

// The designed table's reduction for the move just made from ply; none for checks and
// captures that restore the root's balance.
inline int32_t LateMoveReduction(const SearchPly* node, int depth, bool pv) {
  return node->reducible ? LmrReduction(pv ? 1 : 0, depth, node->list.picked) : 0;
}

// A cutoff's move becomes a killer of its ply, a mate killer when it mates.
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

  // Step 1: draws.
  if (IsDraw(pos) != 0) return 0;

  // Step 2: the table may settle the node at once.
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

  // Step 3: the horizon.
  if (depth == 0) return Quiesce(beta - 1, beta, ply, NO_EVAL, engine);

  // Step 4: futility pruning and razoring at depths 1 and 2, only below a quiet move that
  // was not a check.
  if (depth <= 2 && parent->reducible) {
    const int32_t e = EvaluateDesigned(engine, beta - 1, beta);
    if (depth == 1 && e + 300 < beta) {
      ++stats->futility_prunes;
      return Quiesce(beta - 1, beta, ply, e, engine);
    }
    if (depth == 2 && e + 900 < beta) {
      ++stats->razor_prunes;
      return Quiesce(beta - 1, beta, ply, e, engine);
    }
  }

  // Step 5: null move, not in pawn endings and thin material where zugzwang is common.
  const bool in_check = pos->in_check != 0;
  if (r != AVOID_NULL && pos->material[WHITE] > 900 && pos->material[BLACK] > 900 && !parent->null_made && !in_check) {
    ++stats->null_tries;
    SetMove(pos, NULL_MOVE);
    TTablePrefetch(&engine->ttable, pos->poskey);
    node->null_made = 1;
    v = depth - 3 <= 0 ? -Quiesce(-beta, 1 - beta, ply + 1, NO_EVAL, engine)
                       : -SearchZW(1 - beta, ply + 1, depth - 3, engine);
    node->null_made = 0;
    UnsetMove(pos);
    if (v >= beta) {
      ++stats->null_cutoffs;
      TTableStore(engine, ply, depth, BOUND_LOWER, beta, NULL_MOVE);
      return beta;
    }
  }

  // Step 6: the moves, late ones reduced and searched again when they fail high.
  MoveList* list = &node->list;
  GenerateLegalMoves(list);
  ScoreMoves(node);
  Move m = PickMove(list);
  if (m == 0) return in_check ? ply - MATE : 0;
  int searched = 0;
  BusyTable* const busy = depth >= BUSY_MIN_DEPTH ? engine->busy : nullptr;
  DeferredMoves deferred;
  do {
    const uint64_t busy_key = busy != nullptr ? BusyKey(pos->poskey, m) : 0;
    // A node without a table move was never searched, or only failed low: all its moves are
    // likely to be searched, in whatever order, so even the first may wait for another thread.
    if (busy != nullptr && (searched > 0 || list->hash_move == NULL_MOVE) && !deferred.draining &&
        deferred.count < DEFERRED_MAX && IsBusy(busy, busy_key)) {
      Defer(&deferred, list, m);
      ++stats->deferred_moves;
      continue;
    }
    SetMove(pos, m);
    ++stats->zw_moves;
    ++stats->nodes;
    TTablePrefetch(&engine->ttable, pos->poskey);
    ApplyReducibleRule(engine, ply, m);
    const int new_depth = depth - 1;
    const int32_t R = LateMoveReduction(node, depth, false);
    if (busy != nullptr) MarkBusy(busy, busy_key);
    if (R > 0) {
      ++stats->lmr_reductions;
      v = -SearchZW(1 - beta, ply + 1, new_depth - R, engine);
      if (v >= beta) {
        ++stats->lmr_fail_highs;
        v = -SearchZW(1 - beta, ply + 1, new_depth, engine);
      }
    } else {
      v = -SearchZW(1 - beta, ply + 1, new_depth, engine);
    }
    if (busy != nullptr) UnmarkBusy(busy, busy_key);
    UnsetMove(pos);
    ++searched;
    if (v >= beta) {
      UpdateKillers(node, m, v);
      TTableStore(engine, ply, depth, BOUND_LOWER, beta, m);
      ++stats->zw_cutoffs;
      return beta;
    }
  } while ((m = NextMove(list, &deferred)) != 0);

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

  // Step 1: draws.
  if (IsDraw(pos) != 0) return 0;

  // Step 2: the table; an exact value inside the window ends the node with its move.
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

  // Step 3: the horizon.
  if (depth == 0) return Quiesce(alpha, beta, ply, NO_EVAL, engine);

  // Step 4: internal iterative deepening finds a first move to search when the table has none.
  if (list->hash_move == 0 && depth > 2) {
    ++stats->iid_calls;
    SearchPV(alpha, beta, ply, depth - 2, engine);
    InitNodeList(engine, ply);
    TTableBestMove(engine, &list->hash_move);
  } else if (list->hash_move != 0) {
    ++stats->tt_moves;
  }

  // Step 5: the first move with the open window, the others with a zero window first.
  const bool in_check = pos->in_check != 0;
  GenerateLegalMoves(list);
  ScoreMoves(node);
  Move m = PickMove(list);
  if (m == 0) {
    node->pv[ply] = NULL_MOVE;
    return in_check ? ply - MATE : 0;
  }
  int flag = BOUND_UPPER;
  Move best = NULL_MOVE;
  bool first = true;
  BusyTable* const busy = depth >= BUSY_MIN_DEPTH ? engine->busy : nullptr;
  DeferredMoves deferred;
  do {
    const uint64_t busy_key = busy != nullptr ? BusyKey(pos->poskey, m) : 0;
    if (busy != nullptr && !first && !deferred.draining && deferred.count < DEFERRED_MAX && IsBusy(busy, busy_key)) {
      Defer(&deferred, list, m);
      ++stats->deferred_moves;
      continue;
    }
    ++stats->nodes;
    SetMove(pos, m);
    TTablePrefetch(&engine->ttable, pos->poskey);
    ApplyReducibleRule(engine, ply, m);
    const int new_depth = depth - 1;
    if (busy != nullptr) MarkBusy(busy, busy_key);
    if (first) {
      v = -SearchPV(-beta, -alpha, ply + 1, new_depth, engine);
      first = false;
    } else {
      ++stats->pv_zw_searches;
      const int32_t R = LateMoveReduction(node, depth, true);
      if (R > 0) {
        ++stats->lmr_reductions;
        v = -SearchZW(-alpha, ply + 1, new_depth - R, engine);
        if (v > alpha) {
          ++stats->lmr_fail_highs;
          v = -SearchZW(-alpha, ply + 1, new_depth, engine);
        }
      } else {
        v = -SearchZW(-alpha, ply + 1, new_depth, engine);
      }
      if (v > alpha) {
        ++stats->pv_fail_highs;
        v = -SearchPV(-beta, -alpha, ply + 1, new_depth, engine);
      }
    }
    if (busy != nullptr) UnmarkBusy(busy, busy_key);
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
  } while ((m = NextMove(list, &deferred)) != 0);

  TTableStore(engine, ply, depth, flag, alpha, best);
  return alpha;
}

}  // namespace reference
