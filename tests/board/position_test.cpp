/*
 * Checks the position record and the global tables it draws on against known numbers: the start
 * position, the hash keys, the piece-square values and the attacker lookup. Positions come from
 * the helpers that set up the start position or parse a FEN, and expected keys are formed by XOR
 * so that everything two positions share cancels out. The key tables are global and shared by the
 * tests, so the one that redraws them has to put the fixed keys back before it ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "board/position.h"
#include "board/position_checks.h"
#include "support/init.h"

namespace {

class PositionRecord : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, since the tests read the key and piece-square
  // tables directly.
  static void SetUpTestSuite() { InitEngineTablesOnce(); }
};

}  // namespace

TEST_F(PositionRecord, StartPositionFields) {
  auto pos = NewPosition();
  SetStartPosition(pos.get());
  ExpectConsistent(pos.get());
  // Eight pawns at 100, two knights at 310, two bishops at 315, two rooks at 520 and a queen at
  // 950: 800 + 620 + 630 + 1040 + 950 = 4040. The king adds nothing.
  EXPECT_EQ(pos->material[WHITE], 4040);
  EXPECT_EQ(pos->material[BLACK], 4040);
  EXPECT_EQ(pos->posq[WHITE], 120);
  EXPECT_EQ(pos->posq[BLACK], 120);
  EXPECT_EQ(pos->in_check, 0);
  // All four castling rights, one bit each.
  EXPECT_EQ(pos->castling_info, 15);
  EXPECT_EQ(pos->ep_square, NO_SQUARE);
  EXPECT_EQ(pos->side_to_move, WHITE);
  EXPECT_EQ(pos->hm_clock, 0);
  EXPECT_EQ(pos->halfmove_count, 0);
  EXPECT_EQ(pos->movenumber, 1);
  // A1 is bit 0 and H8 is bit 63, so the low 16 bits are ranks 1 and 2 and the high 16 bits are
  // ranks 7 and 8.
  EXPECT_EQ(pos->occupied, 0xFFFF00000000FFFFull);
  EXPECT_EQ(pos->pieces[WHITE][PAWN], 0x000000000000FF00ull);
  EXPECT_EQ(pos->pieces[BLACK][0], 0xFFFF000000000000ull);
  EXPECT_EQ(pos->king_square[WHITE], E1);
  EXPECT_EQ(pos->king_square[BLACK], E8);
  EXPECT_EQ(pos->castle_squares[WHITE].rook_kingside, H1);
  EXPECT_EQ(pos->castle_squares[WHITE].rook_queenside, A1);
  EXPECT_EQ(pos->castle_squares[WHITE].king_start, E1);
  EXPECT_EQ(pos->castle_squares[BLACK].rook_kingside, H8);
  EXPECT_EQ(pos->castle_squares[BLACK].rook_queenside, A8);
  EXPECT_EQ(pos->castle_squares[BLACK].king_start, E8);
  const uint8_t back[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(pos->board[f], back[f]);
    EXPECT_EQ(pos->board[56 + f], back[f]);
  }
  // The whole history is checked, not just the part in use. ASSERT stops at the first bad entry
  // instead of repeating the failure for the rest.
  for (int i = 0; i < HISTORY_SIZE; ++i) {
    ASSERT_EQ(pos->history[i].move, NULL_MOVE);
    ASSERT_EQ(pos->history[i].poskey, 0u);
    ASSERT_EQ(pos->history[i].ep_square, NO_SQUARE);
  }
}

TEST_F(PositionRecord, KeyProperties) {
  auto white = PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  auto black = PositionFromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  // The positions differ only in the side to move, so their keys differ by exactly that one key.
  // The pawn key ignores the side.
  EXPECT_EQ(white->poskey ^ black->poskey, zobrist_side);
  EXPECT_EQ(white->pawnkey, black->pawnkey);

  auto all = PositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  auto none = PositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
  // The castling keys are indexed by the whole rights mask, so going from all rights to none swaps
  // entry 15 for entry 0.
  EXPECT_EQ(all->poskey ^ none->poskey, zobrist_castling[15] ^ zobrist_castling[0]);

  // One en-passant key for every square.
  auto d6 = PositionFromFen("4k3/8/8/2pPp3/8/8/8/4K3 w - c6 0 1");
  // The white pawn on d5 stands beside both c5 and e5, so a capture is possible on either
  // en-passant square.
  auto f6 = PositionFromFen("4k3/8/8/2pPp3/8/8/8/4K3 w - e6 0 1");
  auto no_ep = PositionFromFen("4k3/8/8/2pPp3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(d6->ep_square, C6);
  EXPECT_EQ(f6->ep_square, E6);
  EXPECT_EQ(d6->poskey, f6->poskey);
  EXPECT_EQ(d6->pawnkey, f6->pawnkey);
  EXPECT_EQ(d6->poskey ^ no_ep->poskey, zobrist_ep);
  // The en-passant key goes into the pawn key as well as the position key.
  EXPECT_EQ(d6->pawnkey ^ no_ep->pawnkey, zobrist_ep);

  // Keys are all distinct draws.
  EXPECT_NE(zobrist_side, zobrist_ep);
  EXPECT_NE(zobrist_piece[WHITE][0][0], zobrist_piece[BLACK][0][0]);
}

TEST_F(PositionRecord, FixedSeedRepeatsAndClockSeedsDiffer) {
  // Kept from the shared setup, to compare with after the redraws below.
  const uint64_t fixed_side = zobrist_side;
  const uint64_t fixed_piece = zobrist_piece[BLACK][KING - 1][H8];

  // Two seeds from different clock readings draw different keys.
  RandomSeed();
  // Seeding alone changes no key; the tables change only when they are drawn again.
  InitZobristKeys();
  const uint64_t first = zobrist_side;
  // Three milliseconds let the clock move on, so that the second seed differs from the first.
  usleep(3000);
  RandomSeed();
  InitZobristKeys();
  EXPECT_NE(zobrist_side, first);
  EXPECT_NE(zobrist_side, fixed_side);

  // Reseeding with the shared fixed value gives back the very same keys.
  RandomSeedFixed(0x5A524E00C0FFEEull);
  // This also restores the global tables for whichever test runs next. The seed must be the one
  // the shared setup uses, or the comparisons with the saved keys fail.
  InitZobristKeys();
  EXPECT_EQ(zobrist_side, fixed_side);
  EXPECT_EQ(zobrist_piece[BLACK][KING - 1][H8], fixed_piece);
}

TEST_F(PositionRecord, PieceSquareValues) {
  // Tables are indexed by type minus one, as there is no table for the empty type. Black's e5
  // mirrors White's e4: 36 ^ 56 = 28, hence the same 18.
  EXPECT_EQ(pst[BLACK][PAWN - 1][E5], 18);
  EXPECT_EQ(pst[WHITE][PAWN - 1][E4], 18);
  EXPECT_EQ(pst[WHITE][PAWN - 1][C7], 15);
  EXPECT_EQ(pst[WHITE][PAWN - 1][F7], 14);
  EXPECT_EQ(pst[WHITE][KNIGHT - 1][A1], 2);
  EXPECT_EQ(pst[WHITE][KNIGHT - 1][D4], 15);
  EXPECT_EQ(pst[WHITE][KNIGHT - 1][B3], 9);
  EXPECT_EQ(pst[WHITE][BISHOP - 1][D4], 7 + 3 + 3 + 6);
  EXPECT_EQ(pst[WHITE][ROOK - 1][F1], 12);
  EXPECT_EQ(pst[WHITE][QUEEN - 1][A1], 5);
  EXPECT_EQ(pst[WHITE][QUEEN - 1][D8], 14);
  EXPECT_EQ(pst[WHITE][KING - 1][G1], 9);
  for (int t = 0; t < 6; ++t)
    for (int s = 0; s < 64; ++s) {
      // XOR with 56 flips the rank and keeps the file, so a1 (0) pairs with a8 (56).
      ASSERT_EQ(pst[BLACK][t][s], pst[WHITE][t][s ^ 56]);
      ASSERT_GE(pst[WHITE][t][s], 0);
    }
}

// The result is the set of squares from which pieces of the given colour attack the target.
// Sliders stop at the first piece in their way: the rook on e1 reaches e2 but not e4 behind it,
// where only the pawn on d3 attacks. Pawns count by their diagonal captures, not their pushes.
TEST_F(PositionRecord, AttackersTo) {
  struct Case {
    const char* fen;
    int colour, square;
    Bitboard expected;
  };
  const Case cases[] = {
      // A white pawn on d3 and a rook on e1 behind a black piece on e2.
      {"4k3/8/8/8/8/3P4/4n3/K3R3 w - - 0 1", WHITE, E4, SquareBit(D3)},
      {"4k3/8/8/8/8/3P4/4n3/K3R3 w - - 0 1", WHITE, E2, SquareBit(E1)},
      {"4k3/8/8/8/8/3P4/4n3/K3R3 w - - 0 1", BLACK, C1, SquareBit(E2)},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", BLACK, D3, SquareBit(B5)},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", BLACK, E1, SquareBit(A1)},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", WHITE, B5, 0},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", WHITE, D1, SquareBit(E1)},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", WHITE, B3, SquareBit(C2)},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", WHITE, E5, SquareBit(D3)},
      // What stands on the square does not matter.
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", BLACK, C2, 0},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", WHITE, B2, SquareBit(D3)},
      {"3k4/8/8/1b6/8/3N4/2P5/q3K3 w - - 0 1", BLACK, B2, SquareBit(A1)},
  };
  for (const Case& c : cases) {
    auto pos = PositionFromFen(c.fen);
    EXPECT_EQ(AttackersTo(c.colour, c.square, pos.get()), c.expected) << c.fen << " " << square_name[c.square];
  }
}
