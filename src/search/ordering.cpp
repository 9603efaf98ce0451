#include "search/ordering.h"

#include "search/see.h"

void ScoreMoves(SearchPly* ply) {
  MoveList* list = &ply->list;
  const Position* pos = list->pos;
  const int side = pos->side_to_move;
  const Move hash_move = list->hash_move;
  int32_t good = 0;

  // First rule that applies gives the score; "good" moves count toward the selection.
  for (MoveEntry* e = list->begin; e != list->end; ++e) {
    const Move m = e->move;
    int32_t score;
    bool is_good = true;
    if (m == hash_move) {
      score = SCORE_HASH_MOVE;
    } else if (m == ply->mate_killers[0] || m == ply->mate_killers[1]) {
      score = SCORE_MATE_KILLER;
    } else if (IsCastlingMove(m)) {
      score = SCORE_CASTLING;
    } else if (MovePromotion(m) == QUEEN) {
      score = SCORE_QUEEN_PROMOTION;
    } else if (MovePromotion(m) != 0) {
      score = MovePromotion(m) - 32768;
      is_good = false;
    } else if (const int captured = MoveCaptured(m); captured != 0) {
      const int moving = MoveMoving(m);
      if (moving == KING) {
        score = piece_value[captured];
      } else if (moving < captured) {
        score = piece_value[captured] - piece_value[moving];
      } else {
        score = SEE(m, pos);
        is_good = score >= 0;
      }
    } else if (m == ply->killers[0] || m == ply->killers[1]) {
      score = SCORE_KILLER;
    } else {
      const int32_t* table = pst[side][MoveMoving(m) - 1];
      score = table[MoveTo(m)] - table[MoveFrom(m)];
      is_good = false;
    }
    e->score = score;
    good += is_good;
  }
  // Only the good moves and an eighth of the rest are worth a selection pass each.
  list->sort_limit = good + ((list->count - good) >> 3);
}

Move PickMove(MoveList* list) {
  if (list->picked > list->sort_limit) {
    // Selection used up: the rest in stored order, skipping discarded entries.
    for (MoveEntry* e = list->cursor; e != list->end; ++e) {
      if (e->score != NO_SCORE) {
        list->cursor = e + 1;
        ++list->picked;
        return e->move;
      }
    }
    list->cursor = list->end;
    return 0;
  }
  MoveEntry* best = nullptr;
  for (MoveEntry* e = list->cursor; e != list->end; ++e)
    if (e->score != NO_SCORE && (best == nullptr || e->score > best->score)) best = e;
  if (best == nullptr) return 0;
  const MoveEntry chosen = *best;
  *best = *list->cursor;
  *list->cursor = chosen;
  ++list->cursor;
  ++list->picked;
  return chosen.move;
}
