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
// The same with quiet moves ordered by the butterfly history, in bands: hash move, mate
// killers, queen promotions, winning and equal captures, killers and castling, quiet moves,
// losing captures, under-promotions. Every move is selected by its score.
void ScoreMovesByHistory(SearchPly* ply, const SearchState* state);

// A quiet move: no capture, no promotion, no castling (which has no single from-to pair).
inline bool IsQuietMove(Move m) { return MoveCaptured(m) == 0 && MovePromotion(m) == 0 && !IsCastlingMove(m); }

// History update toward +-HISTORY_LIMIT: large bonuses shrink as the entry saturates.
inline void AddHistory(int32_t* entry, int32_t bonus) {
  *entry += bonus - *entry * (bonus < 0 ? -bonus : bonus) / HISTORY_LIMIT;
}
// Next move of the list, 0 when none is left; picked becomes its ordinal (1 for the first).
Move PickMove(MoveList* list);

// Killer slots A, B: a new move replaces A; B only receives a move that was already in A.
inline void UpdateKillerSlots(Move* slots, Move m) {
  if (slots[0] == m)
    slots[1] = m;
  else
    slots[0] = m;
}
