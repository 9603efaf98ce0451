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
// The same with quiet moves ordered by their histories, in bands: hash move, mate killers,
// queen promotions, winning and equal captures, killers, castling and the previous move's
// counter move, quiet moves, losing captures, under-promotions. Every move is selected by
// its score.
void ScoreMovesByHistory(SearchState* state, int ply);
// The list of a quiescence node outside check holds pushes and captures: keeps the captures,
// en-passant captures and queen promotions that do not lose the new queen, first the table's
// move when it is one of them (NULL_MOVE for none), and discards the rest for PickMove.
void ScoreQuiescenceMoves(MoveList* list, Move first);

// A quiet move: no capture, no promotion, no castling (which has no single from-to pair).
inline bool IsQuietMove(Move m) { return MoveCaptured(m) == 0 && MovePromotion(m) == 0 && !IsCastlingMove(m); }

inline int PieceIndex(int side, Move m) {
  return m == NULL_MOVE || IsCastlingMove(m) ? -1 : side * 6 + MoveMoving(m) - 1;
}

// Records the move made from ply for the continuation histories of the plies below it.
inline void NoteMove(SearchState* state, int ply, int side, Move m) {
  SearchPly* node = &state->plies[ply];
  node->move_piece = static_cast<int16_t>(PieceIndex(side, m));
  node->move_to = static_cast<int16_t>(MoveTo(m));
}

// The continuation entries of a quiet move at ply: after the moves one and two plies
// before; null where there was no such move.
inline void ContinuationEntries(SearchState* state, int ply, int side, Move m, HistoryValue* out[2]) {
  const int piece = side * 6 + MoveMoving(m) - 1;
  for (int back = 1; back <= 2; ++back) {
    out[back - 1] = nullptr;
    if (ply - back < 0) continue;
    const SearchPly& earlier = state->plies[ply - back];
    if (earlier.move_piece < 0) continue;
    out[back - 1] = &state->history.continuation[earlier.move_piece][earlier.move_to][piece][MoveTo(m)];
  }
}

// Ordering value of a quiet move: butterfly history plus the continuations.
inline int32_t QuietHistory(SearchState* state, int ply, int side, Move m) {
  int32_t score = state->history.butterfly[side][MoveFrom(m)][MoveTo(m)];
  HistoryValue* entries[2];
  ContinuationEntries(state, ply, side, m, entries);
  for (const HistoryValue* e : entries)
    if (e != nullptr) score += *e;
  return score;
}

// History update toward +-HISTORY_LIMIT: large bonuses shrink as the entry saturates.
inline void AddHistory(HistoryValue* entry, int32_t bonus) {
  const int32_t v = *entry;
  *entry = static_cast<HistoryValue>(v + bonus - v * (bonus < 0 ? -bonus : bonus) / HISTORY_LIMIT);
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

// Killer slots A, B as the two latest distinct killers: a new move goes to A, A's to B.
inline void ShiftKillerSlots(Move* slots, Move m) {
  if (slots[0] == m) return;
  slots[1] = slots[0];
  slots[0] = m;
}

// The counter-move slot for the move made from the ply before ply, null where there was none.
inline Move* CounterSlot(SearchState* state, int ply) {
  if (ply < 1) return nullptr;
  const SearchPly& previous = state->plies[ply - 1];
  return previous.move_piece < 0 ? nullptr : &state->history.counter[previous.move_piece][previous.move_to];
}
