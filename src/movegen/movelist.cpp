// The two generation drivers. Lists only append; ordering happens later through the
// score words, so the stage order below is what breaks ties between equal scores.
#include "movegen/movelist.h"

#include "movegen/generators.h"
#include "movegen/pins.h"

// Begin, end and cursor start at the same entry, so the list is empty until a generator moves end
// on. The area stays the caller's and must hold at least one entry, because entries[0] is written
// even if no move follows.
void InitMoveList(MoveList* list, MoveEntry* entries, Position* pos) {
  list->begin = entries;
  list->end = entries;
  list->cursor = entries;
  list->count = 0;
  list->picked = 0;
  list->sort_limit = 0;
  list->hash_move = NULL_MOVE;
  list->pinned = 0;
  list->pos = pos;
  entries[0] = MoveEntry{NULL_MOVE, NO_SCORE};
}

static void FinishList(MoveList* list) {
  // Generators move only end, so the count comes from the distance: 20 appended moves give 20 here
  // and in sort_limit.
  list->count = static_cast<int32_t>(list->end - list->begin);
  list->sort_limit = list->count;
  list->cursor = list->begin;
  list->picked = 0;
}

void GenerateLegalMoves(MoveList* list) {
  const Position* pos = list->pos;
  const int us = pos->side_to_move;
  // Stored before the stage calls, since a generator is handed nothing but the list.
  list->pinned = CalculatePinnedPieces(us, pos->king_square[us], pos);
  if (pos->in_check) {
    GenerateEvasions(list);
  } else {
    GenerateCapturesAndQuietMoves(list);
  }
  FinishList(list);
}

void GenerateQuiescenceMoves(MoveList* list) {
  const Position* pos = list->pos;
  const int us = pos->side_to_move;
  list->pinned = CalculatePinnedPieces(us, pos->king_square[us], pos);
  GeneratePawnPushes(list);
  GenerateCaptures(list);
  FinishList(list);
}

bool IsLegalMove(MoveList* list, Move m) {
  if (m == NULL_MOVE) return false;
  // Appends to what the list holds, and the scan starts at begin, so pass a freshly initialised
  // list.
  GenerateLegalMoves(list);
  for (const MoveEntry* e = list->begin; e != list->end; ++e)
    if (e->move == m) return true;
  return false;
}
