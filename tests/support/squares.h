// A square set from a list of squares, for writing expected bitboards in tests.
#pragma once

#include <initializer_list>

#include "core/types.h"

inline Bitboard Squares(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int s : squares) b |= SquareBit(s);
  return b;
}
