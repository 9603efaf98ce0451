// Attack tables: leapers, the line joining two squares, and per-line magic lookups for sliders.
#pragma once

#include "core/bitops.h"
#include "core/types.h"

inline constexpr int LINE_RANK = 0;
inline constexpr int LINE_FILE = 1;
inline constexpr int LINE_ANTIDIAG = 2;
inline constexpr int LINE_DIAG = 3;
inline constexpr int LINE_NONE = 4;

inline constexpr Bitboard BOARD_EDGE = 0xFF818181818181FFull;

extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard pawn_attacks[64][2];
extern uint8_t square_line[64][64];
extern Bitboard line_attack_table[64][64][4];
extern const Bitboard line_masks[64][4];
extern const uint64_t line_magics[64][4];

// Fills every table above that is not constant. Called once at start-up.
void InitAttackTables();

inline Bitboard LineAttacks(int s, int k, Bitboard occ) {
  const Bitboard empty = line_masks[s][k] & ~occ;
  return line_attack_table[s][(empty * line_magics[s][k]) >> 58][k];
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
