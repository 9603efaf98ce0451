/*
 * Checks three questions about lines and squares: which of a side's pieces are pinned to its king,
 * whether emptying a square leaves the king open to a slider, and which pieces can move onto an
 * empty square to block. Each answer is compared with a result worked out by hand for a small
 * position, mostly as a set of squares in a Bitboard. The fixture prepares the engine tables
 * before the first test, and the positions are built afresh from FENs.
 */
#include <gtest/gtest.h>

#include "board/position_checks.h"
#include "movegen/pins.h"
#include "support/init.h"
#include "support/squares.h"

namespace {

class Pins : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineTablesOnce(); }
};

}  // namespace

TEST_F(Pins, PinnedPieces) {
  struct Case {
    const char* name;
    const char* fen;
    int colour;
    Bitboard pinned;
  };
  // A piece counts as pinned when it is the only one between its king and an opposing slider that
  // moves along that line, and it belongs to the king's side. In the row with several pins, the a1
  // rook pins the queen on c1 and the e8 rook pins the bishop on e2, while c3 and d2 have no
  // slider behind them.
  const Case cases[] = {
      {"file pin", "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", WHITE, Squares({E2})},
      {"rank pin by a queen", "6k1/8/8/8/8/8/8/K1B3q1 w - - 0 1", WHITE, Squares({C1})},
      {"diagonal pin", "6k1/8/8/8/1b6/8/3R4/4K3 w - - 0 1", WHITE, Squares({D2})},
      {"rook on a diagonal pins nothing", "6k1/8/8/8/1r6/8/3B4/4K3 w - - 0 1", WHITE, 0},
      {"bishop on a file pins nothing", "4b1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", WHITE, 0},
      {"two pieces between: neither", "4r1k1/8/8/8/4P3/8/4N3/4K3 w - - 0 1", WHITE, 0},
      {"opponent piece between is not ours", "4r1k1/8/8/8/8/8/4n3/4K3 w - - 0 1", WHITE, 0},
      {"several pins at once", "1b2r1k1/8/8/8/8/2N5/3PB3/r1Q1K3 w - - 0 1", WHITE, Squares({C1, E2})},
      {"black pieces", "4k3/3n4/8/1B6/8/8/8/4K3 b - - 0 1", BLACK, Squares({D7})},
      {"slider next to the king", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", WHITE, 0},
  };
  for (const Case& c : cases) {
    auto pos = PositionFromFen(c.fen);
    EXPECT_EQ(CalculatePinnedPieces(c.colour, pos->king_square[c.colour], pos.get()), c.pinned) << c.name;
  }
}

TEST_F(Pins, ExposesKing) {
  auto pos = PositionFromFen("4r1k1/8/8/8/8/2n5/4N3/4K3 w - - 0 1");
  // Lifting the knight from e2 lets the e8 rook see e1. The question is put about a square, which
  // need not hold a piece of that colour or any piece.
  EXPECT_TRUE(ExposesKing(WHITE, E2, pos.get()));
  EXPECT_FALSE(ExposesKing(WHITE, C3, pos.get())) << "no line to the king";
  EXPECT_FALSE(ExposesKing(WHITE, D2, pos.get())) << "empty line without a slider";
  // f3 shares no rank, file or diagonal with e1, so emptying it cannot open a line to the king.
  EXPECT_FALSE(ExposesKing(WHITE, F3, pos.get()));
  // A slider of the wrong kind for the line.
  auto bishop = PositionFromFen("4b1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_FALSE(ExposesKing(WHITE, E2, bishop.get()));
  // The whole line counts: removing a square on a line already open still says true.
  auto open = PositionFromFen("4r1k1/8/8/8/8/8/8/4K3 w - - 0 1");
  // The square e4 is empty and the king already stands in check, so a true answer does not by
  // itself mean that a pinned piece stands there.
  EXPECT_TRUE(ExposesKing(WHITE, E4, open.get()));
}

TEST_F(Pins, Interposers) {
  struct Case {
    const char* name;
    const char* fen;
    int colour, square;
    Bitboard expected;
  };
  // A pawn interposes by pushing, never by its diagonal capture. For e4 with pawns on e3 and e2
  // only e3 counts, since the front pawn blocks the other; a double push needs the passed square
  // empty and must land on the side's fourth rank. The e2 row shows the king being left out: it
  // stands next to the square on e1, yet only the knight on g1 is expected.
  const Case cases[] = {
      {"pawn one step behind", "4k3/8/8/8/8/4P3/4P3/K7 w - - 0 1", WHITE, E4, Squares({E3})},
      {"double push", "4k3/8/8/8/8/8/4P3/K7 w - - 0 1", WHITE, E4, Squares({E2})},
      {"blocked double push", "4k3/8/8/8/8/4n3/4P3/K7 w - - 0 1", WHITE, E4, 0},
      {"no double push off its rank", "4k3/8/8/8/8/8/4P3/K7 w - - 0 1", WHITE, E5, 0},
      {"black double push", "k7/4p3/8/8/8/8/8/4K3 b - - 0 1", BLACK, E5, Squares({E7})},
      {"black single step", "k7/8/4p3/8/8/8/8/4K3 b - - 0 1", BLACK, E5, Squares({E6})},
      {"pieces, king excluded", "4k3/8/8/8/1Q4R1/8/3N4/4K3 w - - 0 1", WHITE, E4, Squares({B4, G4, D2})},
      {"sliders blocked", "4k3/8/8/8/1Q1n2R1/8/8/K7 w - - 0 1", WHITE, E4, Squares({G4})},
      {"diagonals", "4k3/8/8/8/8/2B5/7Q/K7 w - - 0 1", WHITE, E5, Squares({C3, H2})},
      // Mended: on the own first rank there is no square behind; only pieces can interpose.
      {"white first rank", "4k3/8/8/8/8/8/8/R3K1N1 w - - 0 1", WHITE, C1, Squares({A1})},
      {"white first rank corner", "4k3/8/8/8/8/8/8/R3K1N1 w - - 0 1", WHITE, H1, 0},
      {"white first rank knight", "4k3/8/8/8/8/8/8/R3K1N1 w - - 0 1", WHITE, E2, Squares({G1})},
      {"black first rank", "r3k1n1/8/8/8/8/8/8/4K3 b - - 0 1", BLACK, C8, Squares({A8})},
      {"black first rank corner", "r3k1n1/8/8/8/8/8/8/4K3 b - - 0 1", BLACK, H8, 0},
      {"promotion square", "4k3/1P6/8/8/8/8/8/K7 w - - 0 1", WHITE, B8, Squares({B7})},
  };
  for (const Case& c : cases) {
    auto pos = PositionFromFen(c.fen);
    EXPECT_EQ(CalculateInterposers(c.colour, c.square, pos.get()), c.expected) << c.name;
  }
  // Every square of both first ranks, in a position with pawns everywhere they may stand.
  auto full = PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Squares run from 0 to 7 on the first rank and from 56 to 63 on the last. The square behind
  // would be off the board, as 3 - 8 = -5 for White or 59 + 8 = 67 for Black, so no pawn may be
  // reported. These squares are occupied, so only the pawn part of the answer is checked.
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(CalculateInterposers(WHITE, f, full.get()) & full->pieces[WHITE][PAWN], 0u);
    EXPECT_EQ(CalculateInterposers(BLACK, 56 + f, full.get()) & full->pieces[BLACK][PAWN], 0u);
  }
}
