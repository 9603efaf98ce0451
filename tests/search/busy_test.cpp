#include "search/busy.h"

#include <gtest/gtest.h>

#include <vector>

#include "search/search_support.h"
#include "search/threads.h"

using search_test::EngineAt;

namespace {

constexpr const char* MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

BusyTable foreign_marks;  // large: static storage

struct Pick {
  Move move;
  int32_t ordinal;  // list.picked once the move is handed out
  bool operator==(const Pick&) const = default;
};

// Every move of the root list through NextMove, putting off the picks at the places in defer_at.
std::vector<Pick> PickAll(Engine* engine, const std::vector<size_t>& defer_at) {
  MoveList* list = &engine->state.plies[0].list;
  InitMoveList(list, engine->state.entries, &engine->pos);
  GenerateLegalMoves(list);
  for (MoveEntry* e = list->begin; e != list->end; ++e) e->score = 0;  // the stored order
  DeferredMoves deferred;
  std::vector<Pick> order;
  size_t k = 0;
  for (Move m; (m = NextMove(list, &deferred)) != 0; ++k) {
    bool later = false;
    for (size_t d : defer_at) later |= d == k;
    if (later && !deferred.draining) {
      Defer(&deferred, list, m);
      continue;
    }
    order.push_back({m, list->picked});
  }
  EXPECT_EQ(NextMove(list, &deferred), 0u);
  return order;
}

// Deferred moves come once each, after the rest of the list and in the order put off, each
// with the place in the list it had when first picked (its reduction depends on it).
TEST(DeferredMoves, ComeAfterTheRestInTheirOrderWithTheirPlaces) {
  Engine* engine = EngineAt(MIDDLEGAME);
  const std::vector<Pick> plain = PickAll(engine, {});
  ASSERT_GT(plain.size(), 6u);
  std::vector<Pick> expected;
  for (size_t k = 0; k < plain.size(); ++k)
    if (k != 1 && k != 4) expected.push_back(plain[k]);
  expected.push_back(plain[1]);
  expected.push_back(plain[4]);
  EXPECT_EQ(PickAll(engine, {1, 4}), expected);
}

// Clearing a mark leaves alone the mark of another move that has taken its slot since.
TEST(BusyMarks, ClearingLeavesAnotherMoveMark) {
  const uint64_t mine = BusyKey(0x1234567890ABCDEFull, 77);
  const uint64_t other = mine ^ 1;  // the same slot
  ClearBusy(&foreign_marks);
  MarkBusy(&foreign_marks, mine);
  EXPECT_TRUE(IsBusy(&foreign_marks, mine));
  MarkBusy(&foreign_marks, other);
  UnmarkBusy(&foreign_marks, mine);
  EXPECT_TRUE(IsBusy(&foreign_marks, other));
  EXPECT_FALSE(IsBusy(&foreign_marks, mine));
  UnmarkBusy(&foreign_marks, other);
  EXPECT_FALSE(IsBusy(&foreign_marks, other));
}

class BusySearch : public testing::Test {
 protected:
  void TearDown() override {
    if (engine != nullptr) engine->busy = nullptr;
  }
  int64_t Search(int depth) {
    engine->limits.depth = depth;
    engine->stopped = 0;
    EXPECT_EQ(Think(engine), 1);
    return engine->state.stats.nodes;
  }
  Engine* engine = nullptr;
};

// A search alone marks only the moves on its own path, and never meets those again (a
// repeated position ends at its draw test): with a table of marks it is the same search.
TEST_F(BusySearch, MarksOfItsOwnChangeNothing) {
  engine = EngineAt(MIDDLEGAME);
  engine->reference_engine = 0;
  const int64_t alone = Search(9);
  const Move best = engine->best_move;
  TTableClear(&engine->ttable);
  ClearHistory(engine);
  ResetSearchState(engine);
  ClearBusy(&foreign_marks);
  engine->busy = &foreign_marks;
  EXPECT_EQ(Search(9), alone);
  EXPECT_EQ(engine->best_move, best);
  EXPECT_EQ(engine->state.stats.deferred_moves, 0);
}

// Every reply to every root move marked as another thread's: the replies after the first are
// put off, and in nodes without a table move the first too, so some nodes have every move put
// off; the moves of the list and those put off are made and taken back in their turns, and
// the search ends at its root with a legal line.
TEST_F(BusySearch, MovesPutOffLeaveTheSearchWhole) {
  engine = EngineAt(MIDDLEGAME);
  engine->reference_engine = 0;
  const Position start = engine->pos;
  ClearBusy(&foreign_marks);
  MoveEntry root_entries[MAX_MOVES];
  MoveEntry reply_entries[MAX_MOVES];
  MoveList root;
  InitMoveList(&root, root_entries, &engine->pos);
  GenerateLegalMoves(&root);
  for (const MoveEntry* e = root.begin; e != root.end; ++e) {
    SetMove(&engine->pos, e->move);
    MoveList replies;
    InitMoveList(&replies, reply_entries, &engine->pos);
    GenerateLegalMoves(&replies);
    for (const MoveEntry* r = replies.begin; r != replies.end; ++r)
      MarkBusy(&foreign_marks, BusyKey(engine->pos.poskey, r->move));
    UnsetMove(&engine->pos);
  }
  engine->busy = &foreign_marks;
  Search(9);
  EXPECT_GT(engine->state.stats.deferred_moves, 0);
  EXPECT_TRUE(search_test::SamePosition(engine->pos, start));
  EXPECT_TRUE(search_test::IsLegal(&engine->pos, engine->best_move));
  EXPECT_EQ(engine->pv_lines[0].depth, 9);
}

}  // namespace
