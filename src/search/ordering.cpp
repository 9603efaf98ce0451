/*
 * Scores the moves of a generated list, from which PickMove then hands them out one at a time. A
 * list needs its hash_move, and for the two full scorers its ply's killers, in place before
 * scoring. PickMove searches for the highest score until sort_limit is passed, then takes the rest
 * as stored. The entries before cursor have been handed out already.
 */
#include "search/ordering.h"

#include "search/see.h"

void ScoreMoves(SearchPly* ply) {
  MoveList* list = &ply->list;
  const Position* pos = list->pos;
  const int side = pos->side_to_move;
  const Move hash_move = list->hash_move;
  // With 38 moves of which 6 are good, sort_limit becomes 6 + (32 >> 3) = 10.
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
        // A king cannot legally take a defended piece, so the victim's whole value is won.
        score = piece_value[captured];
      } else if (moving < captured) {
        score = piece_value[captured] - piece_value[moving];
      } else {
        // The exchange is only worked out when the victim is no higher a piece than the attacker,
        // since only then can the capture lose material.
        score = SEE(m, pos);
        is_good = score >= 0;
      }
    } else if (m == ply->killers[0] || m == ply->killers[1]) {
      score = SCORE_KILLER;
    } else {
      const int32_t* table = pst[side][MoveMoving(m) - 1];
      // The gain in square value from the move, negative when the piece goes to a worse square.
      score = table[MoveTo(m)] - table[MoveFrom(m)];
      is_good = false;
    }
    e->score = score;
    good += is_good;
  }
  // Only the good moves and an eighth of the rest are worth a selection pass each.
  list->sort_limit = good + ((list->count - good) >> 3);
}

void ScoreMovesByHistory(SearchState* state, int ply_index) {
  SearchPly* ply = &state->plies[ply_index];
  constexpr int32_t PROMOTION_BAND = 1 << 28;
  constexpr int32_t GOOD_CAPTURE_BAND = 1 << 26;
  constexpr int32_t KILLER_BAND = 1 << 22;
  constexpr int32_t BAD_CAPTURE_BAND = -(1 << 22);
  constexpr int32_t UNDER_PROMOTION_BAND = -(1 << 26);
  MoveList* list = &ply->list;
  const Position* pos = list->pos;
  const int side = pos->side_to_move;
  const Move hash_move = list->hash_move;
  const Move* counter_slot = CounterSlot(state, ply_index);
  const Move counter_move = counter_slot != nullptr ? *counter_slot : NULL_MOVE;
  for (MoveEntry* e = list->begin; e != list->end; ++e) {
    const Move m = e->move;
    int32_t score;
    if (m == hash_move) {
      score = SCORE_HASH_MOVE;
    } else if (m == ply->mate_killers[0] || m == ply->mate_killers[1]) {
      score = SCORE_MATE_KILLER;
    } else if (IsCastlingMove(m)) {
      // Just under both killers, with the counter move one point lower.
      score = KILLER_BAND - 1;
    } else if (m == counter_move && m != ply->killers[0] && m != ply->killers[1]) {
      score = KILLER_BAND - 2;
    } else if (MovePromotion(m) == QUEEN) {
      score = PROMOTION_BAND + piece_value[MoveCaptured(m)];
    } else if (MovePromotion(m) != 0) {
      score = UNDER_PROMOTION_BAND + MovePromotion(m);
    } else if (const int captured = MoveCaptured(m); captured != 0) {
      const int moving = MoveMoving(m);
      // Most valuable victim first, least valuable attacker among equals.
      const int32_t mvv = 8 * piece_value[captured] - moving;
      // The factor 8 outweighs the largest difference between attackers, 5, so the attacker only
      // decides between victims of equal value. SEE comes last because the cheaper tests often
      // settle the matter.
      if (moving == KING || moving < captured || SEE(m, pos) >= 0)
        score = GOOD_CAPTURE_BAND + mvv;
      else
        score = BAD_CAPTURE_BAND + mvv;
    } else if (m == ply->killers[0]) {
      score = KILLER_BAND + 1;
    } else if (m == ply->killers[1]) {
      score = KILLER_BAND;
    } else {
      // A sum of at most three 16-bit entries stays within 98304 either way, far inside the bands
      // at 4194304.
      score = QuietHistory(state, ply_index, side, m);
    }
    e->score = score;
  }
  // picked cannot exceed count, so PickMove never falls back to stored order here.
  list->sort_limit = list->count;
}

void ScoreQuiescenceMoves(MoveList* list, Move first) {
  const Position* pos = list->pos;
  for (MoveEntry* e = list->begin; e != list->end; ++e) {
    const Move m = e->move;
    const int captured = MoveCaptured(m);
    // The table's move may be a quiet one, which must not enter the quiescence search through this
    // branch.
    if (m == first && (captured != 0 || MovePromotion(m) == QUEEN)) {
      e->score = SCORE_HASH_MOVE;
    } else if (captured != 0) {
      const int moving = MoveMoving(m);
      // This may be negative; Quiesce itself runs SEE on such captures before searching them.
      e->score = moving == KING ? piece_value[captured] : piece_value[captured] - piece_value[moving];
    } else if (MoveTo(m) == pos->ep_square) {
      e->score = 1;
    } else if (MovePromotion(m) == QUEEN && SEE(m, pos) >= 0) {
      e->score = 5;
    } else {
      // The entry stays in the list, and NO_SCORE makes both halves of PickMove pass over it.
      e->move = NULL_MOVE;
      e->score = NO_SCORE;
    }
  }
}

Move PickMove(MoveList* list) {
  // picked counts the moves already handed out, so a sort_limit of 10 allows eleven selection
  // passes when it starts at 0.
  if (list->picked > list->sort_limit) {
    // Selection used up: the rest in stored order, skipping discarded entries.
    for (MoveEntry* e = list->cursor; e != list->end; ++e) {
      if (e->score != NO_SCORE) {
        list->cursor = e + 1;
        ++list->picked;
        return e->move;
      }
    }
    // Further calls find nothing to scan and return 0 again.
    list->cursor = list->end;
    return 0;
  }
  MoveEntry* best = nullptr;
  // The strict comparison leaves equal scores to the entry stored first.
  for (MoveEntry* e = list->cursor; e != list->end; ++e)
    if (e->score != NO_SCORE && (best == nullptr || e->score > best->score)) best = e;
  if (best == nullptr) return 0;
  // Swapping moves the entry at cursor into the chosen one's place, so it is still ahead of cursor
  // and will be picked later.
  const MoveEntry chosen = *best;
  *best = *list->cursor;
  *list->cursor = chosen;
  ++list->cursor;
  ++list->picked;
  return chosen.move;
}
