// Values every endgame book gives, en-passant captures (which the tables leave out), and the
// positions the prober refuses to answer.
#include <gtest/gtest.h>

#include "tablebase/tablebase_support.h"

namespace {

struct Known {
  const char* fen;
  int wdl;
  const char* why;
};

TEST(TablebaseKnown, TextbookValues) {
  REQUIRE_SHARED_TABLES();
  static const Known cases[] = {
      {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", WDL_WIN, "king and queen against king"},
      {"8/8/8/8/8/2k5/8/KQ6 b - - 0 1", WDL_LOSS, "the bare king to move"},
      {"8/8/8/8/8/8/2k5/KNN5 w - - 0 1", WDL_DRAW, "two knights cannot force mate"},
      {"7k/8/8/8/8/8/8/KNN5 b - - 0 1", WDL_DRAW, "two knights, the other side to move"},
      {"8/8/8/8/8/2k5/8/KR6 w - - 0 1", WDL_WIN, "rook against king"},
      {"8/8/8/8/8/5k2/8/3KB3 w - - 0 1", WDL_DRAW, "a lone bishop"},
      // Pawn endings decided by the opposition: white king in front of its pawn with a square
      // between the kings wins when black must give way, draws when white must.
      {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", WDL_LOSS, "white has the opposition"},
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", WDL_DRAW, "black has the opposition"},
      {"8/8/4k3/8/4K3/4P3/8/8 w - - 0 1", WDL_DRAW, "black has the opposition, pawn further back"},
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", WDL_WIN, "king on the sixth in front of its pawn"},
      {"4k3/4P3/4K3/8/8/8/8/8 b - - 0 1", WDL_DRAW, "stalemate"},
      {"k7/P7/8/8/8/8/8/K7 w - - 0 1", WDL_DRAW, "rook pawn, defender in the corner"},
  };
  auto pos = std::make_unique<Position>();
  for (const Known& c : cases) {
    int version = 0;
    ASSERT_TRUE(ParseFen(pos.get(), c.fen, &version)) << c.fen;
    int wdl = -9;
    ASSERT_TRUE(ProbeWdl(pos.get(), &wdl)) << c.fen;
    EXPECT_EQ(wdl, c.wdl) << c.fen << " (" << c.why << ")";
  }
}

TEST(TablebaseKnown, DistancesOfShortWins) {
  REQUIRE_SHARED_TABLES();
  static const struct {
    const char* fen;
    int dtz;
  } cases[] = {
      {"k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", 1},    // Qb7 mates: mate ends the count
      {"k7/8/1K6/8/8/8/8/7Q b - - 0 1", -2},    // Kb8, then Qh8 mates
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -4},  // the white king must step aside before the pawn moves
      {"7k/8/6Q1/8/1P6/K7/8/8 w - - 0 1", 2},   // Qg7+ Kxg7: the loser's capture zeroes
  };
  auto pos = std::make_unique<Position>();
  for (const auto& c : cases) {
    int version = 0;
    ASSERT_TRUE(ParseFen(pos.get(), c.fen, &version)) << c.fen;
    int dtz = 0;
    ASSERT_TRUE(ProbeDtz(pos.get(), &dtz)) << c.fen;
    // The file of a table may count moves: one ply of slack.
    EXPECT_LE(std::abs(dtz - c.dtz), 1) << c.fen << " dtz " << dtz;
    EXPECT_EQ(dtz > 0, c.dtz > 0) << c.fen;
  }
}

// Random pawn-against-pawn positions in which the side to move can take en passant. The
// value must be the best of the moves, the en-passant capture included, and must differ from
// the table's value of the same position without the right in some of them. (With four pieces
// the capture is never the only legal move; the prober's rule for that case is untested here.)
TEST(TablebaseKnown, EnPassantCapturesAreResolved) {
  REQUIRE_SHARED_TABLES();
  std::mt19937_64 rng(0xE9A55A47);
  auto pos = std::make_unique<Position>();
  int tested = 0, changed = 0, only_move = 0;
  while (tested < 2000) {
    const int side = static_cast<int>(rng() & 1);
    const int file = static_cast<int>(rng() % 8);
    const int beside = file + (rng() & 1 ? 1 : -1);
    if (beside < 0 || beside > 7) continue;
    // The pawn that has just made its double step, and the capturer beside it.
    const int pushed = side == WHITE ? 32 + file : 24 + file;
    Placement p;
    p.side = side;
    p.ep = side == WHITE ? pushed + 8 : pushed - 8;
    p.pieces = {{side == WHITE ? 'p' : 'P', pushed}, {side == WHITE ? 'P' : 'p', side == WHITE ? 32 + beside : 24 + beside}};
    bool used[64] = {};
    used[pushed] = used[p.pieces[1].second] = used[p.ep] = used[side == WHITE ? p.ep + 8 : p.ep - 8] = true;
    for (char king : {'K', 'k'}) {
      int sq;
      do sq = static_cast<int>(rng() % 64);
      while (used[sq]);
      used[sq] = true;
      p.pieces.emplace_back(king, sq);
    }
    if (!SetPlacement(pos.get(), p) || pos->ep_square == NO_SQUARE) continue;
    ++tested;
    int wdl = 0, expected = 0, without = 0;
    ASSERT_TRUE(ProbeWdl(pos.get(), &wdl)) << PlacementFen(p);
    ASSERT_TRUE(ValueFromMoves(pos.get(), &expected)) << PlacementFen(p);
    ASSERT_EQ(wdl, expected) << PlacementFen(p);
    only_move += AllMoves(pos.get()).size() == 1;
    int dtz = 0;
    ASSERT_TRUE(ProbeDtz(pos.get(), &dtz)) << PlacementFen(p);
    ASSERT_EQ(dtz > 0, wdl > 0) << PlacementFen(p);
    ASSERT_EQ(dtz == 0, wdl == 0) << PlacementFen(p);
    Placement no_ep = p;
    no_ep.ep = NO_SQUARE;
    ASSERT_TRUE(SetPlacement(pos.get(), no_ep));
    ASSERT_TRUE(ProbeWdl(pos.get(), &without));
    changed += without != wdl;
  }
  EXPECT_GT(changed, 0) << "no sample where taking en passant changes the value";
  RecordProperty("changed", changed);
  RecordProperty("only_move", only_move);
}

TEST(TablebaseKnown, RefusesWhatTheTablesCannotAnswer) {
  REQUIRE_SHARED_TABLES();
  auto pos = std::make_unique<Position>();
  static const char* const fens[] = {
      "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",            // castling rights
      "4k3/8/8/8/8/8/PP6/RN2K3 w - - 0 1",         // five pieces and more
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
  };
  for (const char* fen : fens) {
    int version = 0, v = 0;
    ASSERT_TRUE(ParseFen(pos.get(), fen, &version)) << fen;
    EXPECT_FALSE(ProbeWdl(pos.get(), &v)) << fen;
    EXPECT_FALSE(ProbeDtz(pos.get(), &v)) << fen;
  }
}

}  // namespace
