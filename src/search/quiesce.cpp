#include "search/quiesce.h"

#include "eval/evaluate.h"
#include "core/profile.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/see.h"
#include "search/control.h"
#include "search/ttable.h"

namespace {

// Outside check the list holds pushes and captures; keep the captures, en-passant captures
// and queen promotions that do not lose the new queen, and discard the rest for PickMove.
void ScoreQuiescenceMoves(MoveList* list, Move first) {
  const Position* pos = list->pos;
  for (MoveEntry* e = list->begin; e != list->end; ++e) {
    const Move m = e->move;
    const int captured = MoveCaptured(m);
    if (m == first && (captured != 0 || MovePromotion(m) == QUEEN)) {
      e->score = SCORE_HASH_MOVE;
    } else if (captured != 0) {
      const int moving = MoveMoving(m);
      e->score = moving == KING ? piece_value[captured] : piece_value[captured] - piece_value[moving];
    } else if (MoveTo(m) == pos->ep_square) {
      e->score = 1;
    } else if (MovePromotion(m) == QUEEN && SEE(m, pos) >= 0) {
      e->score = 5;
    } else {
      e->move = NULL_MOVE;
      e->score = NO_SCORE;
    }
  }
}

}  // namespace

int32_t Quiesce(int32_t alpha, int32_t beta, int ply, int32_t e, Engine* engine) {
  Position* pos = &engine->pos;
  // No node goes deeper than the last ply record.
  if (ply >= MAX_PLY - 1) return Evaluate(engine, alpha, beta);
  NodeEntryCheck(engine, ply);

  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  MoveList* list = &node->list;
  InitMoveList(list, state->plies[ply - 1].list.end, pos);
  node->pv[ply] = NULL_MOVE;

  // Without the profile's table use, depth 1 is asked for, so the depth-0 entries that this
  // search stores never end a node.
  const bool use_table = engine->profile->qsearch_table;
  const int32_t alpha_in = alpha;
  int32_t v = alpha;
  const int r = TTableQuery(engine, &v, beta, ply, use_table ? 0 : 1);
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

  const bool in_check = pos->in_check != 0;
  const int32_t delta_margin = engine->profile->qsearch_delta_margin;
  int32_t stand_pat = NO_EVAL;
  if (in_check) {
    // No stand-pat in check: every evasion is searched.
    GenerateLegalMoves(list);
    ScoreMoves(node);
  } else {
    stand_pat = e != NO_EVAL ? e : Evaluate(engine, alpha, beta);
    if (stand_pat >= beta) return beta;
    if (stand_pat > alpha) alpha = stand_pat;
    GenerateQuiescenceMoves(list);
    ScoreQuiescenceMoves(list, use_table ? list->hash_move : NULL_MOVE);
  }

  int flag = BOUND_UPPER;
  Move best = NULL_MOVE;
  int searched = 0;
  for (Move m; (m = PickMove(list)) != 0;) {
    ++stats->nodes;
    ++stats->qnodes;
    // Captures of a lesser piece that lose material are not worth a node.
    if (!in_check && MovePromotion(m) == 0 && MoveCaptured(m) < MoveMoving(m) && SEE(m, pos) < 0) continue;
    // Nor are captures that cannot bring the score back to alpha.
    if (delta_margin != 0 && !in_check && MovePromotion(m) == 0 &&
        stand_pat + piece_value[MoveCaptured(m)] + delta_margin <= alpha && alpha < MATE_THRESHOLD)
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

  if (!in_check) {
    // Every capture fell short: alpha is the node's score (stand pat or a capture's) when it
    // rose, else a bound from above.
    if (use_table) TTableStore(engine, ply, 0, alpha > alpha_in ? BOUND_EXACT : BOUND_UPPER, alpha, best);
    return alpha;
  }
  if (searched == 0) return ply - MATE;
  TTableStore(engine, ply, 1, flag, alpha, best);
  return alpha;
}
