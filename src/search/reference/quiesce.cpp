#include "search/reference/search.h"

#include "search/control.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/see.h"
#include "search/ttable.h"

namespace reference {

int32_t Quiesce(int32_t alpha, int32_t beta, int ply, int32_t e, Engine* engine) {
  Position* pos = &engine->pos;
  // No node goes deeper than the last ply record.
  if (ply >= MAX_PLY - 1) return EvaluateDesigned(engine, alpha, beta);
  NodeEntryCheck(engine, ply);

  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  MoveList* list = &node->list;
  InitMoveList(list, state->plies[ply - 1].list.end, pos);
  node->pv[ply] = NULL_MOVE;

  // Step 1: the table. Depth 1 is asked for, so the depth-0 entries that this search stores
  // never end a node.
  int32_t v = alpha;
  const int r = TTableQuery(engine, &v, beta, ply, 1);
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
    return v <= beta ? v : beta;
  }

  // Step 2: stand pat outside check, then the captures; in check there is no stand-pat,
  // and every evasion is searched.
  const bool in_check = pos->in_check != 0;
  if (in_check) {
    GenerateLegalMoves(list);
    ScoreMoves(node);
  } else {
    const int32_t stand_pat = e != NO_EVAL ? e : EvaluateDesigned(engine, alpha, beta);
    if (stand_pat >= beta) return beta;
    if (stand_pat > alpha) alpha = stand_pat;
    GenerateQuiescenceMoves(list);
    ScoreQuiescenceMoves(list, NULL_MOVE);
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

  // Step 4: outside check, alpha is the score (stand pat or a capture's); in check, no
  // evasion is mate.
  if (!in_check) return alpha;
  if (searched == 0) return ply - MATE;
  TTableStore(engine, ply, 1, flag, alpha, best);
  return alpha;
}

}  // namespace reference
