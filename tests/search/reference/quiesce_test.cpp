// The reference engine's quiescence search.
#include <gtest/gtest.h>

#include "search/reference/search.h"
#include "search/search_support.h"
#include "search/think.h"
#include "search/ttable.h"

using search_test::EngineAt;
using search_test::FindMove;
using reference::Quiesce;

namespace {

// Counters as Think starts them, and empty lists on the plies below ply, so that a
// quiescence node at ply can be searched directly.
void PrepareNode(Engine* engine, int ply) {
  engine->stopped = 0;
  InitSearch(engine);
  for (int p = 0; p < ply; ++p) InitMoveList(&engine->state.plies[p].list, engine->state.entries, &engine->pos);
}

// The score word that the node's list holds for the move written as text, or none.
bool EntryScore(Engine* engine, int ply, const char* text, int32_t* score) {
  const Move m = FindMove(&engine->pos, text);
  const MoveList& list = engine->state.plies[ply].list;
  for (const MoveEntry* e = list.begin; e != list.end; ++e)
    if (e->move == m) {
      *score = e->score;
      return true;
    }
  return false;
}

struct QuiesceCase {
  const char* name;
  const char* fen;
  // The one move the node picks (skipped or searched), or null when it picks none.
  const char* picked;
  bool searched;  // the picked move was made and its reply searched
};

// Outside check: the skip rule, the quiescence scoring and its discarded entries.
const QuiesceCase QUIESCE_CASES[] = {
    {"pawn takes a defended queen: searched without an exchange test", "4k3/8/4p3/3q4/4P3/8/8/4K3 w - - 0 1",
     "e4d5", true},
    {"queen takes a pawn defended by a pawn: skipped", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false},
    {"rook takes a defended rook: same type, searched", "3rk3/3r4/8/8/8/8/8/3RK3 w - - 0 1", "d1d7", true},
    {"knight takes a bishop defended by a pawn: searched", "4k3/2p5/3b4/8/4N3/8/8/4K3 w - - 0 1", "e4d6", true},
    {"quiet queen promotion on a safe square: searched", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", true},
    {"quiet queen promotion onto the rook's rank: discarded", "7r/P7/8/8/8/8/8/k3K3 w - - 0 1", nullptr, false},
};

}  // namespace

TEST(Quiesce, SkipRuleAndScoring) {
  for (const QuiesceCase& c : QUIESCE_CASES) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt(c.fen);
    PrepareNode(engine, 1);
    const int32_t stand_pat = EvaluateDesigned(engine, -MATE, MATE);
    PrepareNode(engine, 1);  // the counters again, without that evaluation
    const int32_t v = Quiesce(-MATE, MATE, 1, NO_EVAL, engine);
    const SearchStats& s = engine->state.stats;
    const int picks = c.picked != nullptr ? 1 : 0;
    EXPECT_EQ(engine->state.plies[1].list.picked, picks);
    // The stand-pat evaluation is the only one unless a reply was searched; a skipped
    // move still counts as a node.
    EXPECT_EQ(s.eval_calls > 1, c.searched) << s.eval_calls;
    if (!c.searched) {
      EXPECT_EQ(s.qnodes, picks);
      EXPECT_EQ(s.nodes, picks);
      EXPECT_EQ(v, stand_pat);
    }
  }
}

TEST(Quiesce, QueenPromotionScores) {
  int32_t score = 0;
  {
    SCOPED_TRACE("safe square: 5");
    Engine* engine = EngineAt("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    PrepareNode(engine, 1);
    Quiesce(-MATE, MATE, 1, NO_EVAL, engine);
    ASSERT_TRUE(EntryScore(engine, 1, "a7a8q", &score));
    EXPECT_EQ(score, 5);
    EXPECT_FALSE(EntryScore(engine, 1, "a7a8n", &score));  // under-promotions are discarded
  }
  {
    SCOPED_TRACE("attacked square: discarded");
    Engine* engine = EngineAt("7r/P7/8/8/8/8/8/k3K3 w - - 0 1");
    PrepareNode(engine, 1);
    Quiesce(-MATE, MATE, 1, NO_EVAL, engine);
    EXPECT_FALSE(EntryScore(engine, 1, "a7a8q", &score));
    const MoveList& list = engine->state.plies[1].list;
    ASSERT_EQ(list.count, 4);
    for (const MoveEntry* e = list.begin; e != list.end; ++e) {
      EXPECT_EQ(e->move, NULL_MOVE);
      EXPECT_EQ(e->score, NO_SCORE);
    }
  }
}

TEST(Quiesce, StandPatAtOrAboveBetaReturnsBeta) {
  Engine* engine = EngineAt("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  PrepareNode(engine, 1);
  ASSERT_GT(EvaluateDesigned(engine, -MATE, MATE), 50);
  PrepareNode(engine, 1);
  EXPECT_EQ(Quiesce(-50, 50, 1, NO_EVAL, engine), 50);
  // A caller's evaluation stands in for the node's own.
  PrepareNode(engine, 1);
  EXPECT_EQ(Quiesce(-50, 50, 1, -20, engine), -20);
  EXPECT_EQ(engine->state.stats.eval_calls, 0);
}

TEST(Quiesce, InCheckALosingCaptureIsSearched) {
  // The knight on f2 checks and only Qxf2 answers it; the pawn on e3 wins the queen back,
  // so outside check the capture would be skipped, and here the side would count as mated.
  Engine* engine = EngineAt("k7/8/8/8/8/4p3/5nPP/5QRK w - - 0 1");
  ASSERT_TRUE(engine->pos.in_check);
  PrepareNode(engine, 1);
  const int32_t v = Quiesce(-MATE, MATE, 1, NO_EVAL, engine);
  EXPECT_EQ(engine->state.plies[1].list.picked, 1);
  EXPECT_GT(v, -MATE_THRESHOLD);
  // No stand-pat in check: the evaluations belong to the searched reply.
  EXPECT_GE(engine->state.stats.eval_calls, 1);
}

TEST(Quiesce, MatedAndLastPly) {
  const char* mated = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
  for (int ply : {1, 5}) {
    SCOPED_TRACE(ply);
    Engine* engine = EngineAt(mated);
    PrepareNode(engine, ply);
    EXPECT_EQ(Quiesce(-MATE, MATE, ply, NO_EVAL, engine), ply - MATE);
  }
  // Ply 63 is scored by the static evaluation alone, even in check and mated.
  Engine* engine = EngineAt(mated);
  PrepareNode(engine, MAX_PLY - 1);
  const int32_t e = EvaluateDesigned(engine, -MATE, MATE);
  EXPECT_EQ(Quiesce(-MATE, MATE, MAX_PLY - 1, NO_EVAL, engine), e);
  EXPECT_EQ(engine->state.stats.nodes, 0);
}
