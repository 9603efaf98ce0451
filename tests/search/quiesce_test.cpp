#include "search/quiesce.h"

#include <gtest/gtest.h>

#include "search/reference/search.h"
#include "search/search_support.h"
#include "search/think.h"
#include "search/ttable.h"

using search_test::EngineAt;
using search_test::FindMove;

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
// The two engines' quiescence searches, for the cases where they differ.
struct EngineCase {
  const char* name;
  bool reference;
  int32_t (*quiesce)(int32_t alpha, int32_t beta, int ply, int32_t e, Engine* engine);
};
const EngineCase ENGINES[] = {{"engine", false, Quiesce}, {"reference", true, reference::Quiesce}};

}  // namespace

// The engine's quiescence search keeps its results in the table, a score inside the window or
// a fail-low alike, so a repeated search is answered there with the same value; the reference
// engine's reads none of its own entries.
TEST(Quiesce, EngineAnswersARepeatFromTheTable) {
  // Captures both ways around e4/d5, none of them a check.
  const char* fen = "r1bqkb1r/ppp2ppp/2n2n2/3pp3/3PP3/2N2N2/PPP2PPP/R1BQKB1R w KQkq - 0 5";
  struct Window {
    int32_t alpha, beta;
  };
  const Window windows[] = {{-MATE, MATE}, {-30, 30}, {400, 401}};
  for (const EngineCase& c : ENGINES) {
    for (const Window& w : windows) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w.alpha) + " " + std::to_string(w.beta));
      Engine* engine = EngineAt(fen);
      engine->reference_engine = c.reference;
      TTableClear(&engine->ttable);
      PrepareNode(engine, 1);
      const int32_t first = c.quiesce(w.alpha, w.beta, 1, NO_EVAL, engine);
      ASSERT_GT(engine->state.stats.qnodes, 0);
      PrepareNode(engine, 1);
      EXPECT_EQ(c.quiesce(w.alpha, w.beta, 1, NO_EVAL, engine), first);
      if (!c.reference)
        EXPECT_EQ(engine->state.stats.qnodes, 0);
      else
        EXPECT_GT(engine->state.stats.qnodes, 0);
    }
  }
}

// The table's capture goes first in the engine's quiescence search, ahead of the victim order.
TEST(Quiesce, EngineTriesTheTableCaptureFirst) {
  for (const EngineCase& c : ENGINES) {
    SCOPED_TRACE(c.name);
    // The knight takes the queen (first by the victim) or the pawn (the table's move).
    Engine* engine = EngineAt("4k3/8/3p1q2/8/4N3/8/8/4K3 w - - 0 1");
    engine->reference_engine = c.reference;
    TTableClear(&engine->ttable);
    PrepareNode(engine, 1);
    // A lower bound below the window hands over its move without ending the node.
    TTableStore(engine, 1, 0, BOUND_LOWER, -MATE_THRESHOLD, FindMove(&engine->pos, "e4d6"));
    c.quiesce(-MATE, MATE, 1, NO_EVAL, engine);
    int32_t pawn = 0, queen = 0;
    ASSERT_TRUE(EntryScore(engine, 1, "e4d6", &pawn));
    ASSERT_TRUE(EntryScore(engine, 1, "e4f6", &queen));
    EXPECT_EQ(pawn > queen, !c.reference) << pawn << " " << queen;
  }
}
