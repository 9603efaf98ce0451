// Move scoring and selection.
#pragma once

#include "movegen/movelist.h"
#include "search/records.h"

inline constexpr int32_t SCORE_HASH_MOVE = 0x7FFFFFFF;
inline constexpr int32_t SCORE_MATE_KILLER = 0x7FFFFFFD;
inline constexpr int32_t SCORE_QUEEN_PROMOTION = 32767;
inline constexpr int32_t SCORE_KILLER = 50;
inline constexpr int32_t SCORE_CASTLING = 30;

// Scores every entry of the ply's generated list and sets its sort_limit.
void ScoreMoves(SearchPly* ply);
// Next move of the list, 0 when none is left; picked becomes its ordinal (1 for the first).
Move PickMove(MoveList* list);

// Killer slots A, B: a new move replaces A; B only receives a move that was already in A.
inline void UpdateKillerSlots(Move* slots, Move m) {
  if (slots[0] == m)
    slots[1] = m;
  else
    slots[0] = m;
}
