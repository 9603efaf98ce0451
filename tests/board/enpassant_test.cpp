/*
 * Checks IsEnPassantPossible against positions in which the double push has not been made yet, so
 * the answer must hold for the board after both the push and the capture. PositionFromFen loads
 * each row, which is then asked about one skipped square; the rows cover neighbouring pawns, pins
 * and checks that the push uncovers. Suite setup runs before any row is loaded.
 */
#include <gtest/gtest.h>

#include "board/enpassant.h"
#include "board/position_checks.h"
#include "support/init.h"

namespace {

class EnPassant : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineTablesOnce(); }
};

}  // namespace

// Each position is the one before the double push; the square is the one the pawn skips.
TEST_F(EnPassant, DecidesWhetherAPushOpensALegalCapture) {
  struct Case {
    const char* name;
    const char* fen;
    int skipped;
    // False also when taking would expose the capturer's king. With king a4 and rook h4, e2-e4 and
    // d4xe3 empty both d4 and e4 and open the rank; a second pawn on f4 keeps it shut.
    bool possible;
  };
  const Case cases[] = {
      {"no pawn beside the landing square", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", E3, false},
      {"a pawn beside it", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", E3, true},
      {"black push, white pawn beside", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", D6, true},
      {"a pawn two files away", "4k3/8/8/8/2p5/8/4P3/4K3 w - - 0 1", E3, false},
      {"no wrap from the h-file", "4k3/8/8/8/p7/8/7P/4K3 w - - 0 1", H3, false},
      {"king and rook on the rank", "8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1", E3, false},
      {"king and queen on the rank, other side", "8/8/8/8/Q4p1k/8/4P3/4K3 w - - 0 1", E3, false},
      {"two pawns on the rank", "8/8/8/8/k2p1p1R/8/4P3/4K3 w - - 0 1", E3, true},
      {"pinned along the file", "3k4/8/8/8/3p4/8/4P3/3RK3 w - - 0 1", E3, false},
      {"pinned along the diagonal through the skipped square", "8/k7/8/8/3p4/8/4P3/4K1B1 w - - 0 1", E3, true},
      {"pinned along the other diagonal", "7k/8/8/8/3p4/8/1B2P3/4K3 w - - 0 1", E3, false},
      {"one pinned, the other free", "7k/8/8/8/3p1p2/8/1B2P3/4K3 w - - 0 1", E3, true},
      {"the push uncovers a check", "8/8/8/7k/3p4/8/4P3/3QK3 w - - 0 1", E3, false},
      {"the push uncovers a check, pawn on the line side", "8/8/8/7k/5p2/8/4P3/3QK3 w - - 0 1", E3, false},
      {"the pushed pawn gives check and is taken", "8/8/8/5k2/3p4/8/4P3/4K3 w - - 0 1", E3, true},
  };
  for (const Case& c : cases) {
    auto pos = PositionFromFen(c.fen);
    EXPECT_EQ(IsEnPassantPossible(pos.get(), c.skipped), c.possible) << c.name << ": " << c.fen;
  }
}
