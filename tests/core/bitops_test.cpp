/*
 * Pins down the bit-set primitives and the packed move word. The portable scan and count are
 * compared with the default forms on many random sets, then small cases with known answers cover
 * the edges of the board and the position of each move field.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/bitops.h"

TEST(BitOps, PortableAndBuiltinFormsAgree) {
  // A fixed seed keeps a failure repeatable.
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    Bitboard b = rng();
    // ANDing random words thins the set, from about 32 squares to 16 or 8 on average.
    if (i % 3 == 1) b &= rng();
    if (i % 3 == 2) b &= rng() & rng();
    // The first 64 rounds try each square alone.
    if (i < 64) b = SquareBit(i);
    // An empty set has no first square to find; its count is checked after the loop.
    if (b == 0) continue;
    ASSERT_EQ(FindFirstSquarePortable(b), FindFirstSquare(b)) << std::hex << b;
    ASSERT_EQ(CountSquaresPortable(b), CountSquares(b)) << std::hex << b;
  }
  EXPECT_EQ(CountSquaresPortable(0), 0);
  EXPECT_EQ(CountSquaresPortable(~Bitboard{0}), 64);
  EXPECT_EQ(FindFirstSquarePortable(SquareBit(63)), 63);
}

TEST(BitOps, WorkedValues) {
  EXPECT_EQ(scan_table[0], 63);
  EXPECT_EQ(scan_table[7], 33);
  EXPECT_EQ(FindFirstSquare(SquareBit(A1) | SquareBit(H8)), 0);
  Bitboard b = SquareBit(E4) | SquareBit(E5);
  EXPECT_EQ(PopFirstSquare(b), E4);
  EXPECT_EQ(b, SquareBit(E5));
  EXPECT_EQ(PopFirstSquare(b), E5);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(CountSquares(0x8000000000000001ull), 2);
  // Edge squares, where nothing lies beyond and a plain shift could reach the full word width.
  EXPECT_EQ(SquaresAbove(63), 0u);
  EXPECT_EQ(SquaresBelow(0), 0u);
  EXPECT_EQ(SquaresBelow(63), ~SquareBit(63));
  for (int s = 0; s < 64; ++s) EXPECT_EQ(SquaresAbove(s) | SquaresBelow(s) | SquareBit(s), ~Bitboard{0});
}

TEST(MoveWord, WorkedValues) {
  // From the low end: to (6 bits), from (6), captured, moving and promotion (3 each), then the
  // flag. For e2e4: 28 + (12 << 6) + (1 << 15) = 0x831C.
  EXPECT_EQ(MakeMove(E2, E4, PAWN) | EP_FLAG, 0x20831Cu);
  EXPECT_EQ(MakeMove(E2, E4, PAWN), 0x831Cu);
  EXPECT_EQ(MakeMove(G1, F3, KNIGHT), 0x10195u);
  EXPECT_EQ(MakeMove(E7, D8, PAWN, ROOK, QUEEN), 0x14CD3Bu);
  EXPECT_EQ(MakeMove(E5, D6, PAWN), 0x892Bu);
  EXPECT_EQ(MakeMove(E1, F2, KING, PAWN), 0x3110Du);
  EXPECT_EQ(MakeMove(0, 0, PAWN), 0x8000u);
  const Move m = 0x14CD3B;
  EXPECT_EQ(MoveTo(m), D8);
  EXPECT_EQ(MoveFrom(m), E7);
  EXPECT_EQ(MoveCaptured(m), ROOK);
  EXPECT_EQ(MoveMoving(m), PAWN);
  EXPECT_EQ(MovePromotion(m), QUEEN);
  EXPECT_STREQ(square_name[NO_SQUARE], "-");
  EXPECT_STREQ(square_name[E4], "e4");
}
