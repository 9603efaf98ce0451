#include "search/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "search/search_support.h"
#include "search/ttable.h"

using search_test::EngineAt;
using search_test::FindMove;
using search_test::IsLegal;

namespace {

constexpr const char* MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

int RunThink(Engine* engine, int depth) {
  engine->limits.depth = depth;
  engine->stopped = 0;
  return Think(engine);
}

// Each test leaves the engine alone again, whatever it asserted.
class Threads : public testing::Test {
 protected:
  void TearDown() override {
    if (engine != nullptr) SetSearchThreads(engine, 1);
  }
  Engine* engine = nullptr;
};

TEST_F(Threads, PoolFollowsTheOptionAndResetEndsIt) {
  engine = EngineAt(MIDDLEGAME);
  EXPECT_EQ(HelperThreadCount(engine), 0);
  EXPECT_EQ(engine->pool, nullptr);
  for (const auto& [asked, threads] : {std::pair{4, 4}, {2, 2}, {2, 2}, {0, 1}, {-5, 1}, {3, 3}}) {
    SCOPED_TRACE(asked);
    SetSearchThreads(engine, asked);
    EXPECT_EQ(engine->threads, threads);
    EXPECT_EQ(HelperThreadCount(engine), threads - 1);
    EXPECT_EQ(engine->pool == nullptr, threads == 1);
  }
  ResetEngine(engine);
  EXPECT_EQ(engine->threads, 1);
  EXPECT_EQ(HelperThreadCount(engine), 0);
}

// Several searches on one pool: each answers with a legal move, the helpers searched too
// (nodes beyond the main thread's own), and the position is the root again.
TEST_F(Threads, SearchesOnOnePoolAnswerLegallyAndCountEveryThread) {
  engine = EngineAt(MIDDLEGAME);
  SetSearchThreads(engine, 3);
  const uint64_t root_key = engine->pos.poskey;
  int64_t helper_nodes = 0;
  for (int depth : {1, 4, 7, 7}) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(RunThink(engine, depth), 1);
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
    EXPECT_EQ(engine->pos.poskey, root_key);
    EXPECT_GE(engine->pv_lines[0].depth, depth);
    EXPECT_EQ(engine->pv_lines[0].moves[0], engine->best_move);
    EXPECT_EQ(SearchedNodes(engine), engine->state.stats.nodes + engine->helper_nodes);
    helper_nodes += engine->helper_nodes;
    ResetSearchState(engine);
  }
  EXPECT_GT(helper_nodes, 0);
}

TEST_F(Threads, MatesAreFoundWithHelpers) {
  // White mates in 3, and only by d3d8.
  engine = EngineAt("1rr3k1/5ppp/8/8/8/3R4/3R1PPP/3Q2K1 w - - 0 1");
  SetSearchThreads(engine, 4);
  ASSERT_EQ(RunThink(engine, 8), 1);
  EXPECT_EQ(engine->pv_lines[0].score, MATE - 5);
  EXPECT_EQ(engine->best_move, FindMove(&engine->pos, "d3d8"));
}

// The node limit counts the helpers' nodes: the search ends before the main thread alone has
// searched that many, and the total reaches the limit without running far past it.
TEST_F(Threads, NodeLimitCountsEveryThread) {
  engine = EngineAt(MIDDLEGAME);
  SetSearchThreads(engine, 2);
  constexpr int32_t LIMIT = 1000000;
  engine->limits.nodes = LIMIT;
  ASSERT_EQ(RunThink(engine, 0), 1);
  EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
  EXPECT_LT(engine->state.stats.nodes, LIMIT);
  EXPECT_GE(SearchedNodes(engine), LIMIT);
  EXPECT_LT(SearchedNodes(engine), 2 * LIMIT);
}

// With MultiPV the reported lines are the main search's own, one iteration, best first.
TEST_F(Threads, MultiPvLinesStayTheMainSearchs) {
  engine = EngineAt(MIDDLEGAME);
  SetSearchThreads(engine, 3);
  engine->multi_pv = 3;
  ASSERT_EQ(RunThink(engine, 7), 1);
  const PvLine* lines = engine->pv_lines;
  EXPECT_EQ(engine->best_move, lines[0].moves[0]);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[k].depth, 7) << k;
    EXPECT_TRUE(IsLegal(&engine->pos, lines[k].moves[0])) << k;
  }
  EXPECT_GE(lines[0].score, lines[1].score);
  EXPECT_GE(lines[1].score, lines[2].score);
  EXPECT_NE(lines[0].moves[0], lines[1].moves[0]);
  EXPECT_NE(lines[1].moves[0], lines[2].moves[0]);
}

// With searchmoves the helpers search the same restricted root list.
TEST_F(Threads, HelpersKeepToTheRootList) {
  engine = EngineAt(MIDDLEGAME);
  SetSearchThreads(engine, 3);
  MoveList* root = &engine->state.plies[0].list;
  InitMoveList(root, engine->state.entries, &engine->pos);
  const Move only = FindMove(&engine->pos, "a2a3");
  root->end->move = only;
  ++root->end;
  root->count = 1;
  engine->limits.searchmoves = 1;
  ASSERT_EQ(RunThink(engine, 6), 1);
  EXPECT_EQ(engine->best_move, only);
}

// Writers store entries of eight positions that share one bucket, each entry's move and depth
// derived from its own key, while readers probe them: a hit must always carry the data of the
// position probed. With the key stored plainly, a read between the two words of another
// position's store would hand out that position's move.
TEST(ConcurrentTable, AHitAlwaysCarriesItsOwnPositionsData) {
  Engine* main = EngineAt(MIDDLEGAME);
  constexpr int KEYS = 8;
  const Move moves[KEYS] = {MakeMove(E2, E4, PAWN), MakeMove(D2, D4, PAWN), MakeMove(G1, F3, KNIGHT),
                            MakeMove(B1, C3, KNIGHT), MakeMove(C2, C4, PAWN), MakeMove(F2, F4, PAWN),
                            MakeMove(G2, G3, PAWN),   MakeMove(B2, B3, PAWN)};
  auto key_of = [](int k) { return (uint64_t{static_cast<uint32_t>(k) + 1} << 32) | 0x77u; };
  std::vector<std::unique_ptr<Engine>> engines;
  for (int t = 0; t < 4; ++t) {
    engines.push_back(std::make_unique<Engine>());
    engines.back()->ttable = main->ttable;  // one storage, as helpers have it
  }
  std::atomic<int> wrong{0};
  std::atomic<int> hits{0};
  std::atomic<int> writing{2};
  auto writer = [&](Engine* e, int first) {
    for (int i = 0; i < 1000000; ++i) {
      const int k = (first + i) % KEYS;
      e->pos.poskey = key_of(k);
      TTableStore(e, 1, 1 + k, BOUND_LOWER, 10 * k, moves[k]);
    }
    writing.fetch_sub(1);
  };
  // Readers go on until both writers are done, so that they meet the stores.
  auto reader = [&](Engine* e) {
    for (int i = 0; writing.load() > 0; ++i) {
      const int k = i % KEYS;
      e->pos.poskey = key_of(k);
      int32_t v = 0;
      TTableQuery(e, &v, 1000, 1, 0);
      const Move m = e->state.plies[1].list.hash_move;
      if (m == NULL_MOVE) continue;
      hits.fetch_add(1, std::memory_order_relaxed);
      if (m != moves[k]) wrong.fetch_add(1, std::memory_order_relaxed);
    }
  };
  std::thread w1(writer, engines[0].get(), 0);
  std::thread w2(writer, engines[1].get(), 3);
  std::thread r1(reader, engines[2].get());
  std::thread r2(reader, engines[3].get());
  w1.join();
  w2.join();
  r1.join();
  r2.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(hits.load(), 0);
}

}  // namespace
