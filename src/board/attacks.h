// Attack tables: leapers, the line joining two squares, and per-line magic lookups for sliders.
#pragma once

#include <array>

#include "core/bitops.h"
#include "core/types.h"

inline constexpr int LINE_RANK = 0;
inline constexpr int LINE_FILE = 1;
inline constexpr int LINE_ANTIDIAG = 2;
inline constexpr int LINE_DIAG = 3;
inline constexpr int LINE_NONE = 4;

inline constexpr Bitboard BOARD_EDGE = 0xFF818181818181FFull;

// Step along each line kind; the negative step walks the other way.
inline constexpr int line_step[4] = {1, 8, 7, 9};

// The square one step from s in direction step, or NO_SQUARE when that step leaves the board
// (no wrap from the h-file to the a-file or back).
inline constexpr int StepSquare(int s, int step) {
  const int f = FileOf(s);
  if ((step == 1 || step == -7 || step == 9) && f == 7) return NO_SQUARE;
  if ((step == -1 || step == 7 || step == -9) && f == 0) return NO_SQUARE;
  const int t = s + step;
  return t < 0 || t > 63 ? NO_SQUARE : t;
}

// Inner squares of the line of kind k through s: the whole line less s and its two end squares.
// The end squares never enter the hash, since they are attacked whether occupied or not.
inline constexpr Bitboard LineMask(int s, int k) {
  Bitboard mask = 0;
  for (int step : {line_step[k], -line_step[k]}) {
    for (int t = StepSquare(s, step); t != NO_SQUARE && StepSquare(t, step) != NO_SQUARE; t = StepSquare(t, step))
      mask |= SquareBit(t);
  }
  return mask;
}

inline constexpr std::array<std::array<Bitboard, 4>, 64> line_masks = [] {
  std::array<std::array<Bitboard, 4>, 64> masks{};
  for (int s = 0; s < 64; ++s)
    for (int k = 0; k < 4; ++k) masks[s][k] = LineMask(s, k);
  return masks;
}();
static_assert(line_masks[A1][LINE_RANK] == 0x7Eull && line_masks[D4][LINE_ANTIDIAG] == 0x0000020400102000ull);
static_assert(line_masks[A1][LINE_ANTIDIAG] == 0 && line_masks[H8][LINE_FILE] == 0x0080808080808000ull);

extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard pawn_attacks[64][2];
extern uint8_t square_line[64][64];
extern Bitboard line_attack_table[64][64][4];
// Multipliers that map every subset of line_masks[s][k] to its own 6-bit index (board/magics.cpp,
// written by tools/magicgen).
extern const uint64_t line_magics[64][4];

// Fills every table above that is not constant. Called once at start-up.
void InitAttackTables();

inline constexpr int LineIndex(Bitboard empty, uint64_t magic) { return static_cast<int>((empty * magic) >> 58); }

// Squares attacked along line kind k from s with the pieces on occ; each ray ends on, and
// includes, the first occupied square.
inline Bitboard LineAttacks(int s, int k, Bitboard occ) {
  return line_attack_table[s][LineIndex(line_masks[s][k] & ~occ, line_magics[s][k])][k];
}

inline Bitboard RookAttacks(int s, Bitboard occ) { return LineAttacks(s, LINE_RANK, occ) | LineAttacks(s, LINE_FILE, occ); }
inline Bitboard BishopAttacks(int s, Bitboard occ) { return LineAttacks(s, LINE_ANTIDIAG, occ) | LineAttacks(s, LINE_DIAG, occ); }
inline Bitboard QueenAttacks(int s, Bitboard occ) { return RookAttacks(s, occ) | BishopAttacks(s, occ); }

// Squares strictly between a and b on their common line; empty when they share none.
inline Bitboard SquaresBetween(int a, int b) {
  const int k = square_line[a][b];
  if (k == LINE_NONE) return 0;
  const int lo = a < b ? a : b;
  const int hi = a < b ? b : a;
  return line_masks[a][k] & SquaresAbove(lo) & SquaresBelow(hi);
}

// SquaresBetween plus b itself: the squares after a up to and including b.
inline Bitboard PathTo(int a, int b) {
  if (square_line[a][b] == LINE_NONE) return 0;
  return SquaresBetween(a, b) | SquareBit(b);
}
