// Placeholders until the board subsystem lands; delete each as it is implemented.
#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "movegen/enpassant.h"
#include "movegen/pins.h"
#include "protocol/display.h"

// Gives the board interface inert definitions: the tables are zero-filled by static storage, the
// functions return fixed results without reading the position, and setting up, making or taking
// back a move leaves it untouched. No call changes a table or key, so the order of calls has no
// effect.
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard pawn_attacks[64][2];
uint8_t square_line[64][64];
Bitboard line_attack_table[64][64][4];
// A const at namespace scope links from other files only because of an earlier extern declaration,
// so the header must stay included.
const Bitboard line_masks[64][4] = {};
const uint64_t line_magics[64][4] = {};
void InitAttackTables() {}

int32_t pst[2][6][64];
uint64_t zobrist_side;
uint64_t zobrist_ep;
uint64_t zobrist_castling[16];
uint64_t zobrist_piece[2][6][64];
void RandomSeed() {}
void RandomSeedFixed(uint64_t) {}
uint64_t RandomNext() { return 0; }
void InitZobristKeys() {}
Bitboard AttackersTo(int, int, const Position*) { return 0; }
// With a constant key, any two positions compare equal by key.
uint64_t CalculatePositionKey(const Position*) { return 0; }
uint64_t CalculatePawnKey(const Position*) { return 0; }
int32_t CalculateMaterial(const Position*, int) { return 0; }
int32_t CalculatePosq(const Position*, int) { return 0; }
void SetStartPosition(Position*) {}
void SetMove(Position*, Move) {}
void UnsetMove(Position*) {}
int AssertNotInCheck(Position*, Move) { return 1; }
int ParseFen(Position*, const char*, int*) { return 0; }
int ParseFenVersion(const char*) { return 3; }
Bitboard CalculatePinnedPieces(int, int, const Position*) { return 0; }
bool ExposesKing(int, int, const Position*) { return false; }
Bitboard CalculateInterposers(int, int, const Position*) { return 0; }
bool IsEnPassantPossible(const Position*, int) { return false; }
// Stores just the terminator, so text must be non-null with room for one char.
int WriteFen(const Position*, char* text) { text[0] = 0; return 1; }
void PrintBoard(FILE*, const Position*) {}
