/*
 * Turns move text into a move by generating the position's legal list and looking the parsed move
 * up in it.
 */
#include "protocol/movetext.h"

#include "board/notation.h"

Move FindLegalMove(const MoveList* legal, Move wanted) {
  if (wanted == NO_MOVE) return NO_MOVE;
  for (const MoveEntry* e = legal->begin; e != legal->end; ++e)
    if (e->move == wanted) return e->move;
  // Exact matches were tried first; this pass ignores EP_FLAG on both sides and skips castling
  // entries.
  for (const MoveEntry* e = legal->begin; e != legal->end; ++e)
    if (!IsCastlingMove(e->move) && (e->move & ~EP_FLAG) == (wanted & ~EP_FLAG)) return e->move;
  return NO_MOVE;
}

Move LegalMoveFromText(const char* text, Position* pos, MoveEntry* area) {
  const Move wanted = TextToMove(text, pos);
  if (wanted == NO_MOVE) return NO_MOVE;
  MoveList legal;
  InitMoveList(&legal, area, pos);
  GenerateLegalMoves(&legal);
  return FindLegalMove(&legal, wanted);
}
