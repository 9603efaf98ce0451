// The root ranking: which moves keep the tablebase value, how the fifty-move clock turns a
// slow win into a draw, and the score reported.
#include <gtest/gtest.h>

#include "board/notation.h"
#include "tablebase/rootmoves.h"
#include "tablebase/tablebase_support.h"

namespace {

struct Ranked {
  TbRootResult result;
  std::vector<TbRootMove> moves;
};

Ranked Rank(Position* pos, const char* fen, bool rule50) {
  int version = 0;
  EXPECT_TRUE(ParseFen(pos, fen, &version)) << fen;
  Ranked r;
  r.moves.resize(MAX_MOVES);
  r.result = RankRootMoves(pos, rule50, r.moves.data(), MAX_MOVES);
  r.moves.resize(r.result.count);
  return r;
}

TEST(TablebaseRoot, KeepsExactlyTheMovesThatKeepTheValue) {
  REQUIRE_SHARED_TABLES();
  auto pos = std::make_unique<Position>();
  // KQvK: every queen move that leaves the queen en prise or stalemates draws.
  Ranked r = Rank(pos.get(), "8/8/8/8/8/2k5/8/KQ6 w - - 0 1", true);
  ASSERT_GT(r.result.count, 0);
  EXPECT_TRUE(r.result.used_dtz);
  EXPECT_EQ(r.result.best_rank, TB_RANK_WIN);
  EXPECT_GT(r.result.score, TB_WIN_MIN);
  EXPECT_LE(r.result.score, TB_WIN_SCORE);
  const int kept = KeepBestTbMoves(r.moves.data(), r.result.count, r.result.best_rank);
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, r.result.count);
  for (int i = 0; i < r.result.count; ++i) {
    SetMove(pos.get(), r.moves[i].move);
    int v = 0;
    ASSERT_TRUE(MoverValue(pos.get(), IsZeroingMove(pos.get(), r.moves[i].move), &v));
    UnsetMove(pos.get());
    EXPECT_EQ(i < kept, v == WDL_WIN) << i;
  }
}

TEST(TablebaseRoot, TheFiftyMoveClockTurnsASlowWinIntoADraw) {
  REQUIRE_SHARED_TABLES();
  auto pos = std::make_unique<Position>();
  // KRvK with the king far from the edge: about 30 plies to mate.
  const std::string fen = "8/8/8/3k4/8/8/8/R3K3 w - - ";
  Ranked fresh = Rank(pos.get(), (fen + "0 1").c_str(), true);
  ASSERT_EQ(fresh.result.best_rank, TB_RANK_WIN);
  Ranked late = Rank(pos.get(), (fen + "90 60").c_str(), true);
  EXPECT_EQ(late.result.best_rank, TB_RANK_CURSED_WIN);
  EXPECT_EQ(late.result.score, 1);
  Ranked unruled = Rank(pos.get(), (fen + "90 60").c_str(), false);
  EXPECT_EQ(unruled.result.best_rank, TB_RANK_WIN);
  // The losing side ranks the same moves as losses, and scores below every evaluation.
  Ranked losing = Rank(pos.get(), "8/8/8/3k4/8/8/8/R3K3 b - - 0 1", true);
  EXPECT_EQ(losing.result.best_rank, TB_RANK_LOSS);
  EXPECT_LT(losing.result.score, -TB_WIN_MIN);
}

TEST(TablebaseRoot, DrawsAndUncoveredPositions) {
  REQUIRE_SHARED_TABLES();
  auto pos = std::make_unique<Position>();
  Ranked draw = Rank(pos.get(), "8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", true);
  ASSERT_GT(draw.result.count, 0);
  EXPECT_EQ(draw.result.best_rank, TB_RANK_DRAW);
  EXPECT_EQ(draw.result.score, 0);
  Ranked start = Rank(pos.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true);
  EXPECT_EQ(start.result.count, 0);
}

}  // namespace
