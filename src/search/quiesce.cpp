#include "search/quiesce.h"

#include "search/control.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/params.h"
#include "search/see.h"
#include "search/ttable.h"

int32_t Quiesce(int32_t alpha, int32_t beta, int ply, int32_t e, Engine* engine) {
  Position* pos = &engine->pos;
  // No node goes deeper than the last ply record.
  if (ply >= MAX_PLY - 1) return Evaluate(engine);
  NodeEntryCheck(engine, ply);

  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  MoveList* list = &node->list;
  InitMoveList(list, state->plies[ply - 1].list.end, pos);
  node->pv[ply] = NULL_MOVE;

  // Step 1: the table, with this search's own entries (depth 0).
  const int32_t alpha_in = alpha;
  int32_t v = alpha;
  const int r = TTableQuery(engine, &v, beta, ply, 0);
  if (r == BOUND_UPPER) {
    ++stats->tt_hits;
    return alpha;
  }
  if (r == BOUND_LOWER) {
    ++stats->tt_hits;
    return beta;
  }
  if (r == BOUND_EXACT) {
    ++stats->tt_hits;
    return v <= beta ? v : beta;
  }

  // Step 2: stand pat outside check, then the captures with the table's first; in check
  // there is no stand-pat, and every evasion is searched.
  const bool in_check = pos->in_check != 0;
  int32_t stand_pat = NO_EVAL;
  if (in_check) {
    GenerateLegalMoves(list);
    ScoreMoves(node);
  } else {
    stand_pat = e != NO_EVAL ? e : Evaluate(engine);
    if (stand_pat >= beta) return beta;
    if (stand_pat > alpha) alpha = stand_pat;
    GenerateQuiescenceMoves(list);
    ScoreQuiescenceMoves(list, list->hash_move);
  }

  // Step 3: the moves.
  int flag = BOUND_UPPER;
  Move best = NULL_MOVE;
  int searched = 0;
  for (Move m; (m = PickMove(list)) != 0;) {
    ++stats->nodes;
    ++stats->qnodes;
    // Captures of a lesser piece that lose material are not worth a node.
    if (!in_check && MovePromotion(m) == 0 && MoveCaptured(m) < MoveMoving(m) && SEE(m, pos) < 0) continue;
    // Nor are captures that cannot bring the score back to alpha.
    if (!in_check && MovePromotion(m) == 0 &&
        stand_pat + piece_value[MoveCaptured(m)] + params::QSEARCH_DELTA_MARGIN <= alpha && alpha < MATE_THRESHOLD)
      continue;
    ++searched;
    SetMove(pos, m);
    TTablePrefetch(&engine->ttable, pos->poskey);
    v = -Quiesce(-beta, -alpha, ply + 1, NO_EVAL, engine);
    UnsetMove(pos);
    if (v > alpha) {
      flag = BOUND_EXACT;
      best = m;
      if (v >= beta) {
        TTableStore(engine, ply, 0, BOUND_LOWER, v, m);
        if (v >= MATE_THRESHOLD)
          UpdateKillerSlots(node->mate_killers, m);
        else if (MoveCaptured(m) == 0)
          UpdateKillerSlots(node->killers, m);
        return beta;
      }
      alpha = v;
    }
  }

  // Step 4: every capture fell short: alpha is the node's score (stand pat or a capture's)
  // when it rose, else a bound from above. In check, no evasion is mate.
  if (!in_check) {
    TTableStore(engine, ply, 0, alpha > alpha_in ? BOUND_EXACT : BOUND_UPPER, alpha, best);
    return alpha;
  }
  if (searched == 0) return ply - MATE;
  TTableStore(engine, ply, 1, flag, alpha, best);
  return alpha;
}
