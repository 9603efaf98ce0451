// The tablebases in the engine's own search, with the shared 3- and 4-piece tables: a probed
// node is cut with the tables' value and stored, only where the tables count right (fresh
// clock, no castling, within the piece limit and depth); the root keeps the moves that keep
// its value, so won endings are converted within the fifty-move rule and drawn ones are held;
// the reported score is the tables'; the reference engine never probes.
#include <gtest/gtest.h>

#include <string>

#include "search/alphabeta.h"
#include "search/search_support.h"
#include "search/syzygy.h"
#include "search/ttable.h"
#include "tablebase/rootmoves.h"
#include "tablebase/tablebase_support.h"

namespace {

using namespace search_test;

constexpr int32_t WIN_AT_PLY1 = TB_WIN_SCORE - 1;

// The engine's own search at fen with the shared tables in use.
Engine* TablebaseEngineAt(const char* fen, bool rule50 = true) {
  Engine* engine = EngineAt(fen);
  SelectEngine(engine, false);
  std::string report;
  EXPECT_TRUE(ApplySyzygyPath(engine, SharedTableDir(), &report));
  EXPECT_NE(report.find("largest 4 pieces"), std::string::npos) << report;
  ApplySyzygy50MoveRule(engine, rule50);
  return engine;
}

bool InTablebaseBand(int32_t score) { return score >= TB_WIN_MIN && score < MATE_THRESHOLD; }

// The value of the side to move, as a WDL probe gives it.
int Wdl(Position* pos) {
  int wdl = -9;
  EXPECT_TRUE(ProbeWdl(pos, &wdl));
  return wdl;
}

TEST(SyzygySearch, AProbedNodeIsCutWithTheTablesValueAndStored) {
  REQUIRE_SHARED_TABLES();
  const struct {
    const char* fen;
    int32_t value;  // of the node at ply 1, for its side to move
  } cases[] = {
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", WIN_AT_PLY1},   // KQvK
      {"8/8/8/4k3/8/8/8/KQ6 b - - 0 1", -WIN_AT_PLY1},  // the bare king
      {"8/8/3k4/8/8/3K4/3P4/8 w - - 0 1", WIN_AT_PLY1},  // KPvK, the opposition won
      {"8/8/3k4/8/8/3K4/3P4/8 b - - 0 1", 0},            // and held
      {"8/8/8/4k3/8/8/8/KNN5 w - - 0 1", 0},             // the knight pair
      {"8/8/3k4/8/6r1/8/1R6/3K4 w - - 0 1", 0},          // KRvKR
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Engine* engine = TablebaseEngineAt(c.fen);
    PrepareRoot(engine);
    // The zero window the value decides (beta at a win, above a loss, both at a draw):
    // answered by the probe alone, no move searched, and stored.
    const int32_t beta = c.value > 0 ? c.value : c.value + 1;
    EXPECT_EQ(SearchZW(beta, 1, 3, engine), c.value);
    if (c.value == 0) {
      EXPECT_EQ(SearchZW(0, 1, 3, engine), 0);
    }
    EXPECT_EQ(engine->state.stats.nodes, 0);
    const int64_t hits = engine->state.stats.tb_hits;
    EXPECT_GE(hits, 1);
    EXPECT_EQ(SearchZW(beta, 1, 3, engine), c.value);
    EXPECT_EQ(engine->state.stats.tb_hits, hits) << "the table did not keep the result";
    // The open window gets the value itself.
    EXPECT_EQ(SearchPV(-MATE, MATE, 1, 3, engine), c.value);
    EXPECT_EQ(engine->state.stats.nodes, 0);
  }
}

TEST(SyzygySearch, OnlyPositionsTheTablesCountRightAreProbed) {
  REQUIRE_SHARED_TABLES();
  const struct {
    const char* fen;
    int limit;        // SyzygyProbeLimit
    int probe_depth;  // SyzygyProbeDepth
    int depth;        // of the node
    bool probed;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 7, 1, 1, true},
      {"8/8/8/4k3/8/8/8/KQ6 w - - 1 1", 7, 1, 1, false},       // the clock has moved on
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", 7, 1, 1, false},      // castling rights
      {"8/8/3k4/8/6r1/8/1R6/3K4 w - - 0 1", 3, 1, 5, false},   // more pieces than the limit
      {"8/8/3k4/8/6r1/8/1R6/3K4 w - - 0 1", 0, 1, 5, false},   // limit 0: probing off
      {"8/8/3k4/8/6r1/8/1R6/3K4 w - - 0 1", 7, 5, 4, false},   // at the limit, too shallow
      {"8/8/3k4/8/6r1/8/1R6/3K4 w - - 0 1", 7, 5, 5, true},
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 7, 5, 0, true},        // below the limit: any depth
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 3, 5, 0, false},       // at it again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " limit " + std::to_string(c.limit) + " depth " + std::to_string(c.depth));
    Engine* engine = TablebaseEngineAt(c.fen);
    ApplySyzygyProbeLimit(engine, c.limit);
    ApplySyzygyProbeDepth(engine, c.probe_depth);
    int32_t value = 0;
    int bound = 0;
    const bool probed = engine->tb.pieces != 0 && ProbeTablebaseNode(engine, 1, c.depth, &value, &bound);
    EXPECT_EQ(probed, c.probed);
  }
}

// Plays fen out, the engine's own search to depth on both sides, the tables in use only for
// tb_side (the other side searches without them). Checks after every move of tb_side that it
// kept the value it started with; returns the plies played until mate (or limit).
int PlayOut(const char* fen, int tb_side, int depth, int limit, bool* mated) {
  Engine* engine = TablebaseEngineAt(fen);
  const int pieces = engine->tb.pieces;
  const int start = Wdl(&engine->pos) * (engine->pos.side_to_move == tb_side ? 1 : -1);
  *mated = false;
  for (int ply = 0; ply < limit; ++ply) {
    const int mover = engine->pos.side_to_move;
    engine->tb.pieces = mover == tb_side ? pieces : 0;
    engine->limits = SearchLimits{};
    engine->limits.depth = depth;
    engine->stopped = 0;
    if (Think(engine) == 0) {
      *mated = engine->pos.in_check != 0;
      return ply;
    }
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
    SetMove(&engine->pos, engine->best_move);
    EXPECT_LT(engine->pos.hm_clock, 100) << "the fifty-move rule caught the game at ply " << ply;
    if (engine->pos.hm_clock >= 100) return ply;
    if (mover == tb_side) {
      engine->tb.pieces = pieces;
      int wdl = 0;
      const bool mate_now = engine->pos.in_check && AllMoves(&engine->pos).empty();
      if (!mate_now) {
        EXPECT_TRUE(ProbeWdl(&engine->pos, &wdl));
        EXPECT_GE(-wdl, start) << "ply " << ply << ": " << engine->best_move;
      }
    }
  }
  return limit;
}

TEST(SyzygySearch, WonEndingsAreMatedWithinTheRuleAndDrawnOnesHeld) {
  REQUIRE_SHARED_TABLES();
  const struct {
    const char* fen;
    bool won;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", true},
      {"8/8/8/4k3/8/8/R3K3/8 w - - 0 1", true},          // KRvK, 25 plies to mate
      {"8/1B6/2Nk4/8/8/8/8/1K6 w - - 0 1", true},        // KBNvK, 60 plies to mate
      {"8/8/8/4k3/8/8/8/KNN5 b - - 0 1", false},         // the knight pair cannot force it
      {"8/8/3k4/8/6r1/8/1R6/3K4 b - - 0 1", false},      // KRvKR, the side to move held
      {"8/8/8/4k3/4p3/8/8/4K3 w - - 0 1", false},        // KvKP: the opposition holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Position probe;
    int fen_version = 0;
    ASSERT_TRUE(ParseFen(&probe, c.fen, &fen_version));
    const int tb_side = probe.side_to_move;
    bool mated = false;
    const int plies = PlayOut(c.fen, tb_side, 5, c.won ? 120 : 40, &mated);
    if (c.won) {
      EXPECT_TRUE(mated) << "no mate in " << plies << " plies";
    } else {
      EXPECT_FALSE(mated) << "lost in " << plies << " plies";
    }
  }
}

TEST(SyzygySearch, TheRootShowsTheTablesScoreAndTheFiftyMoveRuleFlag) {
  REQUIRE_SHARED_TABLES();
  // KBNvK, 60 plies from the zeroing mate: with 50 plies on the clock the rule spoils it.
  const struct {
    const char* fen;
    bool rule50;
    bool win;  // shown as a win (the tables' band), else as a draw (0 or the cursed +1)
  } cases[] = {
      {"8/1B6/2Nk4/8/8/8/8/1K6 w - - 0 80", true, true},
      {"8/1B6/2Nk4/8/8/8/8/1K6 w - - 50 80", true, false},
      {"8/1B6/2Nk4/8/8/8/8/1K6 w - - 50 80", false, true},
      {"8/8/3k4/8/8/3K4/3P4/8 w - - 0 1", true, true},
      {"8/8/3k4/8/8/3K4/3P4/8 b - - 0 1", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + (c.rule50 ? " with the rule" : " without it"));
    Engine* engine = TablebaseEngineAt(c.fen, c.rule50);
    engine->limits.depth = 4;
    engine->stopped = 0;
    ASSERT_EQ(Think(engine), 1);
    ASSERT_GT(engine->tb_root.count, 0);
    const int32_t shown = ShownScore(engine, &engine->pv_lines[0]);
    if (c.win) {
      EXPECT_TRUE(InTablebaseBand(shown)) << shown;
    } else {
      EXPECT_TRUE(shown == 0 || shown == 1) << shown;
    }
    EXPECT_GT(engine->state.stats.tb_hits, 0);
  }
}

TEST(SyzygySearch, ACaptureIntoAWonTableScoresInTheBand) {
  REQUIRE_SHARED_TABLES();
  // Five pieces, no table: the rook takes the knight into a won KRvKP.
  Engine* engine = TablebaseEngineAt("4k3/p7/8/3n4/8/8/8/2KR4 w - - 0 1");
  engine->limits.depth = 4;
  engine->stopped = 0;
  ASSERT_EQ(Think(engine), 1);
  EXPECT_EQ(engine->tb_root.count, 0);
  EXPECT_EQ(engine->best_move, FindMove(&engine->pos, "d1d5"));
  EXPECT_TRUE(InTablebaseBand(engine->pv_lines[0].score)) << engine->pv_lines[0].score;
}

TEST(SyzygySearch, TheReferenceEngineNeverProbes) {
  REQUIRE_SHARED_TABLES();
  Engine* engine = TablebaseEngineAt("8/8/3k4/8/8/3K4/3P4/8 w - - 0 1");
  SelectEngine(engine, true);
  engine->limits.depth = 8;
  engine->stopped = 0;
  ASSERT_EQ(Think(engine), 1);
  EXPECT_EQ(engine->state.stats.tb_hits, 0);
  EXPECT_EQ(engine->tb_root.count, 0);
  EXPECT_FALSE(InTablebaseBand(ShownScore(engine, &engine->pv_lines[0])));
}

TEST(SyzygySearch, ThePathIsNotChangedDuringASearch) {
  REQUIRE_SHARED_TABLES();
  Engine* engine = TablebaseEngineAt("8/8/8/4k3/8/8/8/KQ6 w - - 0 1");
  engine->searching = 1;
  std::string report;
  EXPECT_FALSE(ApplySyzygyPath(engine, "", &report));
  EXPECT_NE(report.find("search is running"), std::string::npos) << report;
  EXPECT_EQ(TablebaseLargest(), 4);
  engine->searching = 0;
}

}  // namespace
