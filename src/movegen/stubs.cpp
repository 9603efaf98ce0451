// Placeholders until the move generator lands; delete each as it is implemented.
#include "movegen/enpassant.h"
#include "movegen/generators.h"
#include "movegen/movelist.h"
#include "movegen/pins.h"

void InitMoveList(MoveList* list, MoveEntry* entries, Position* pos) {
  *list = MoveList{entries, entries, entries, 0, 0, 0, 0, 0, pos};
  entries[0] = MoveEntry{NULL_MOVE, NO_SCORE};
}
void GenerateLegalMoves(MoveList*) {}
void GenerateQuiescenceMoves(MoveList*) {}
void GenerateCaptures(MoveList*) {}
void GenerateQuietMoves(MoveList*) {}
void GeneratePawnPushes(MoveList*) {}
void GenerateKingQuietMoves(MoveList*) {}
void GenerateEvasions(MoveList*) {}
Bitboard CalculatePinnedPieces(int, int, const Position*) { return 0; }
bool ExposesKing(int, int, const Position*) { return false; }
Bitboard CalculateInterposers(int, int, const Position*) { return 0; }
bool IsEnPassantPossible(const Position*, int) { return false; }
