#include "eval/endgame.h"

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/nnue_eval.h"
#include "search/engine.h"
#include "support/fen_transforms.h"
#include "support/init.h"

namespace {

class EndgameTest : public testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine = CreateEngine();
    ResetEngine(engine);
    AllocateTables(engine);
  }
  void TearDown() override { FreeTables(engine); }

  void Set(const std::string& fen) {
    int fen_version = 0;
    ASSERT_EQ(ParseFen(&engine->pos, fen.c_str(), &fen_version), 1) << fen;
  }
  // The default engine's evaluation, from White's side.
  int32_t WhiteEval(const std::string& fen) {
    Set(fen);
    const int32_t s = Evaluate(engine);
    return engine->pos.side_to_move == WHITE ? s : -s;
  }
  bool Won(const std::string& fen) {
    Set(fen);
    int32_t score = 0;
    return BareKingWin(&engine->pos, &score);
  }

  // The network's own score of the position set last, from scratch, for the side to move.
  int32_t NetworkOnly() {
    Accumulator acc;
    ComputeAccumulator(&engine->pos, ActiveNetwork(), &acc);
    return NetworkScore(acc, engine->pos.side_to_move, ActiveNetwork());
  }

  Engine* engine = nullptr;
};

// What a bare king cannot hold reads as a win, more than any ordinary lead: with a rook or a
// queen, with bishops on both colours, with a bishop and a knight, and with pawns besides; for
// either colour, whoever is to move, the colour-flipped position the same win for the other side.
TEST_F(EndgameTest, BareKingAgainstMatingMaterialReadsAsWon) {
  const char* const won[] = {
      "8/8/8/8/8/3k4/8/R3K3 w - - 0 1",      // rook
      "8/8/8/3k4/8/8/8/Q3K3 b - - 0 1",      // queen
      "8/8/8/3k4/8/8/8/2B1KB2 w - - 0 1",    // bishops on both colours
      "8/8/8/3k4/8/8/8/1N2KB2 b - - 0 1",    // bishop and knight
      "8/8/8/3k4/8/8/4P3/R3K3 w - - 0 1",    // rook and a pawn
      "8/8/8/4k3/8/8/8/RR1QK3 w - - 0 1",    // more than enough
  };
  for (const char* fen : won) {
    SCOPED_TRACE(fen);
    EXPECT_TRUE(Won(fen));
    const int32_t white = WhiteEval(fen);
    EXPECT_GT(white, 1000);
    int32_t white_score = 0;
    BareKingWin(&engine->pos, &white_score);
    EXPECT_EQ(white, white_score);  // the endgame code's, not the network's, whoever is to move
    EXPECT_EQ(WhiteEval(FlipFen(fen)), -white);
  }
  // A lead that keeps more material reads as the larger win: the pawn promotes, it is not
  // given away.
  EXPECT_GT(WhiteEval("8/8/8/3k4/8/8/4P3/R3K3 w - - 0 1"), WhiteEval("8/8/8/3k4/8/8/8/R3K3 w - - 0 1"));
  EXPECT_GT(WhiteEval("8/8/8/3k4/8/8/8/Q3K3 w - - 0 1"), WhiteEval("8/8/8/3k4/8/8/8/R3K3 w - - 0 1"));
}

// A lone minor piece or two knights cannot force mate: a draw, whoever has them and whoever is
// to move.
TEST_F(EndgameTest, BareKingAgainstNoMatingMaterialIsADraw) {
  for (const char* fen : {"8/8/8/3k4/8/8/8/1N2KN2 w - - 0 1", "8/8/8/3k4/8/8/8/4KB2 w - - 0 1",
                          "8/8/8/3k4/8/8/8/1N2K3 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    EXPECT_EQ(WhiteEval(fen), 0);
    EXPECT_EQ(WhiteEval(FlipFen(fen)), 0);
    std::string other = fen;
    other[other.find(' ') + 1] = other[other.find(' ') + 1] == 'w' ? 'b' : 'w';
    EXPECT_EQ(WhiteEval(other), 0);
  }
}

// Endings that are no such win are the network's: two bishops of one colour (the network's
// score with the drive of the bare king to the edge added, for the side to move), pawns alone,
// and a defender with a pawn.
TEST_F(EndgameTest, OtherEndingsAreLeftToTheNetwork) {
  const char* const others[] = {
      "8/8/8/3k4/8/8/4P3/4K3 w - - 0 1",
      "8/8/8/3k4/8/3p4/8/R3K3 w - - 0 1",
      "8/5k2/8/4r3/8/4Q3/5K2/8 w - - 0 1",
  };
  for (const char* fen : others) {
    SCOPED_TRACE(fen);
    EXPECT_FALSE(Won(fen));
    for (const std::string& f : {std::string(fen), FlipFen(fen)}) {
      Set(f);
      EXPECT_EQ(Evaluate(engine), NetworkOnly()) << f;
    }
  }
  // Light-squared bishops on e2 and f1 against the king near the centre (d6) and in the corner (h8).
  for (const char* fen : {"8/8/3k4/8/8/8/4B3/4KB2 w - - 0 1", "8/8/3k4/8/8/8/4B3/4KB2 b - - 0 1",
                          "7k/8/8/8/8/8/4B3/4KB2 w - - 0 1", "7k/8/8/8/8/8/4B3/4KB2 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    EXPECT_FALSE(Won(fen));
    for (const std::string& f : {std::string(fen), FlipFen(fen)}) {
      Set(f);
      int32_t white_drive = 0;
      ASSERT_EQ(BareKingEnding(&engine->pos, &white_drive), BARE_KING_WIN) << f;
      EXPECT_EQ(white_drive > 0, engine->pos.pieces[WHITE][BISHOP] != 0) << f;
      const int32_t drive = engine->pos.side_to_move == WHITE ? white_drive : -white_drive;
      EXPECT_EQ(Evaluate(engine), NetworkOnly() + drive) << f;
    }
  }
  Set("7k/8/8/8/8/8/4B3/4KB2 w - - 0 1");
  int32_t corner = 0, centre = 0;
  BareKingEnding(&engine->pos, &corner);
  Set("8/8/3k4/8/8/8/4B3/4KB2 w - - 0 1");
  BareKingEnding(&engine->pos, &centre);
  EXPECT_GT(corner, centre);
}

// The score grows as the bare king is driven: from the centre to the edge to the corner, and
// the nearer the other king; against bishop and knight towards a corner of the bishop's colour
// (here h1 and a8, the light bishop's), not the other two.
TEST_F(EndgameTest, ScoreGrowsAsTheBareKingIsDriven) {
  const struct {
    const char* nearer;
    const char* farther;
  } cases[] = {
      {"8/8/8/8/7k/8/8/R3K3 w - - 0 1", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"},        // edge over centre
      {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", "8/8/8/8/7k/8/8/R3K3 w - - 0 1"},         // corner over edge
      {"7k/8/8/8/8/8/8/Q3K3 b - - 0 1", "8/8/8/8/3k4/8/8/Q3K3 b - - 0 1"},        // queen, to move
      {"8/8/8/4k3/8/4K3/8/R7 w - - 0 1", "8/8/8/4k3/8/8/8/R6K w - - 0 1"},        // kings together
      {"8/8/8/8/8/8/8/1N2KB1k w - - 0 1", "8/8/8/8/8/8/8/k1N1KB2 w - - 0 1"},     // h1 over a1
      {"k7/8/8/8/8/8/8/1N2KB2 w - - 0 1", "8/8/8/8/3k4/8/8/1N2KB2 w - - 0 1"},    // a8 over centre
      {"8/8/8/8/8/8/8/kN2K1B1 w - - 0 1", "8/8/8/8/8/8/8/k1N1KB2 w - - 0 1"},     // dark bishop: a1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nearer);
    EXPECT_GT(WhiteEval(c.nearer), WhiteEval(c.farther)) << c.farther;
    EXPECT_LT(WhiteEval(FlipFen(c.nearer)), WhiteEval(FlipFen(c.farther)));
  }
}

}  // namespace
