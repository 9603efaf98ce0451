// Placeholders until the move generator lands; delete each as it is implemented.
#include "movegen/generators.h"
#include "movegen/movelist.h"
#include "protocol/notation.h"

void InitMoveList(MoveList* list, MoveEntry* entries, Position* pos) {
  *list = MoveList{entries, entries, entries, 0, 0, 0, 0, 0, pos};
  // Writes the first entry even though no move is generated, so entries must have room for one.
  entries[0] = MoveEntry{NULL_MOVE, NO_SCORE};
}
// Leaves the list as InitMoveList set it, so a caller finds a count of 0 and a loop from begin to
// end does nothing.
void GenerateLegalMoves(MoveList*) {}
void GenerateQuiescenceMoves(MoveList*) {}
void GenerateCaptures(MoveList*) {}
void GenerateQuietMoves(MoveList*) {}
void GeneratePawnPushes(MoveList*) {}
void GenerateKingQuietMoves(MoveList*) {}
void GenerateEvasions(MoveList*) {}
// Ends the text at its first character, so the caller can print it as an empty string.
void MoveToText(char* text, Move, const Position*, int) { text[0] = 0; }
void PrintMove(FILE*, Move, const Position*, int) {}
Move TextToMove(const char*, const Position*) { return NO_MOVE; }
