// Bit scans and counts over a Bitboard. The hot paths use the compiler built-ins;
// the portable forms (one 32-bit multiply and a 64-entry table) are kept for
// targets without them and are checked against the built-ins in the tests.
#pragma once

#include "core/types.h"

extern const int scan_table[64];

inline int FindFirstSquarePortable(Bitboard b) {
  const Bitboard x = b ^ (b - 1);
  const uint32_t f = static_cast<uint32_t>(x) ^ static_cast<uint32_t>(x >> 32);
  return scan_table[(f * 0x78291ACFu) >> 26];
}

inline constexpr int CountSquaresPortable(Bitboard b) {
  b = b - ((b >> 1) & 0x5555555555555555ull);
  b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
  uint32_t y = static_cast<uint32_t>(b) + static_cast<uint32_t>(b >> 32);
  y = (y & 0x0F0F0F0Fu) + ((y >> 4) & 0x0F0F0F0Fu);
  y = (y & 0xFFFFu) + (y >> 16);
  return static_cast<int>((y + (y >> 8)) & 0xFFu);
}

// Defined for non-empty b only.
inline int FindFirstSquare(Bitboard b) { return __builtin_ctzll(b); }
inline int FindLastSquare(Bitboard b) { return 63 - __builtin_clzll(b); }

inline int PopFirstSquare(Bitboard& b) {
  const int s = __builtin_ctzll(b);
  b &= b - 1;
  return s;
}

inline int CountSquares(Bitboard b) { return __builtin_popcountll(b); }

inline constexpr Bitboard SquaresBelow(int s) { return SquareBit(s) - 1; }
inline constexpr Bitboard SquaresAbove(int s) { return ~(SquareBit(s) | (SquareBit(s) - 1)); }
