/*
 * Checks the bookkeeping at the root of the search: the records of principal variations, the score
 * words of the root move list and the iterations that update both. The early tests call the record
 * and score helpers on made-up values. The later ones set multi_pv where needed, call PrepareRoot
 * and then run reference::RootIteration at rising depths, each iteration building on the list and
 * lines left by the one before. The mate test goes through Think instead, which does its own
 * preparation and decides when to stop.
 */
#include "search/root.h"

#include <gtest/gtest.h>

#include "search/reference/search.h"
#include "search/search_support.h"

using search_test::EngineAt;
using search_test::FindMove;
using search_test::IsLegal;
using search_test::PrepareRoot;


TEST(Root, ClearPvLinesResetsAllTen) {
  Engine* engine = EngineAt("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  for (PvLine& line : engine->pv_lines) {
    // Values that a cleared record does not hold, so a field that the reset misses shows up below.
    line.score = 77;
    line.depth = 9;
    line.kind = 1;
    line.moves[0] = 0x8001;
  }
  ClearPvLines(engine);
  for (const PvLine& line : engine->pv_lines) {
    EXPECT_EQ(line.score, -MATE);
    EXPECT_EQ(line.depth, 0);
    EXPECT_EQ(line.kind, 1);  // left as it was
    for (Move m : line.moves) EXPECT_EQ(m, 0u);
  }
}

TEST(Root, StorePvLineKeepsDeepestAndBestFirst) {
  Engine* engine = EngineAt("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  engine->multi_pv = 3;
  ClearPvLines(engine);
  Move row[MAX_PLY] = {};
  const int32_t first_scores[] = {10, 30, 20};
  for (int32_t score : first_scores) {
    // The score is built into the move, so the checks can tell that a record's moves travel with
    // its score when the records are sorted.
    row[0] = 0x8000 + score;
    StorePvLine(engine, 1, score, 0, row);
  }
  EXPECT_EQ(engine->pv_lines[0].score, 30);
  EXPECT_EQ(engine->pv_lines[1].score, 20);
  EXPECT_EQ(engine->pv_lines[2].score, 10);
  EXPECT_EQ(engine->pv_lines[2].moves[0], 0x8000u + 10);
  // A deeper line replaces the weakest of the older iteration and sorts first.
  row[0] = 0x9000;
  StorePvLine(engine, 2, 5, 0, row);
  // Depth outranks score: the new line has only 5 but comes from iteration 2, so it stands ahead
  // of 30 and 20, and the 10 drops out.
  EXPECT_EQ(engine->pv_lines[0].depth, 2);
  EXPECT_EQ(engine->pv_lines[0].score, 5);
  EXPECT_EQ(engine->pv_lines[0].moves[0], 0x9000u);
  EXPECT_EQ(engine->pv_lines[1].score, 30);
  EXPECT_EQ(engine->pv_lines[2].score, 20);
  // Records past multi_pv are never touched.
  EXPECT_EQ(engine->pv_lines[3].depth, 0);
}

TEST(Root, NodeScoresSaturate) {
  EXPECT_EQ(RootNodeScore(5), 5);
  EXPECT_EQ(RootNodeScore(0x7FFFFFFE), 0x7FFFFFFE);
  // Node counts are 64-bit and the list's score word is 32-bit. A count of 2^31 would turn
  // negative there and sort last, so it is capped at 0x7FFFFFFE.
  EXPECT_EQ(RootNodeScore(int64_t{1} << 31), 0x7FFFFFFE);
  EXPECT_EQ(RootNodeScore(int64_t{1} << 40), 0x7FFFFFFE);
  // The cap must stay below the mark for the best move, or a move with a huge node count could
  // pass for the best one.
  EXPECT_LT(RootNodeScore(int64_t{1} << 40), ROOT_BEST_SCORE);
}

TEST(Root, FirstIterationSearchesTheFirstGeneratedMoveLast) {
  Engine* engine = EngineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  PrepareRoot(engine);
  MoveList* root = &engine->state.plies[0].list;
  // Saved before the iteration, which reorders the list in place.
  const Move first_generated = root->begin->move;
  ASSERT_EQ(reference::RootIteration(engine, 1), 0);
  EXPECT_EQ((root->end - 1)->move, first_generated);
  // The entry marked best is the move of the first line, and leads the next iteration.
  int marked = 0;
  for (MoveEntry* e = root->begin; e != root->end; ++e) {
    if (e->score == ROOT_BEST_SCORE) {
      ++marked;
      EXPECT_EQ(e->move, engine->pv_lines[0].moves[0]);
    } else {
      EXPECT_GT(e->score, 0);  // nodes spent on the move
    }
  }
  EXPECT_EQ(marked, 1);
  ASSERT_EQ(reference::RootIteration(engine, 2), 0);
  EXPECT_EQ(engine->state.iteration, 2);
}

TEST(Root, MultiPvWithFewerMovesLeavesTheRestUnfilled) {
  Engine* engine = EngineAt("k7/8/2K5/8/8/8/8/8 b - - 0 1");  // Ka7 and Kb8 only
  engine->multi_pv = 3;
  PrepareRoot(engine);
  ASSERT_EQ(engine->state.plies[0].list.count, 2);
  for (int d = 1; d <= 3; ++d) ASSERT_EQ(reference::RootIteration(engine, d), 0);
  // Both legal moves get a line at the full depth, while the third record keeps what ClearPvLines
  // put there: depth 0 and -MATE.
  EXPECT_EQ(engine->pv_lines[0].depth, 3);
  EXPECT_EQ(engine->pv_lines[1].depth, 3);
  EXPECT_EQ(engine->pv_lines[2].depth, 0);
  EXPECT_EQ(engine->pv_lines[2].score, -MATE);
  EXPECT_NE(engine->pv_lines[0].moves[0], engine->pv_lines[1].moves[0]);
}

TEST(Root, MultiPvLinesAreDistinctAndOrdered) {
  Engine* engine = EngineAt("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  engine->multi_pv = 3;
  PrepareRoot(engine);
  for (int d = 1; d <= 5; ++d) ASSERT_EQ(reference::RootIteration(engine, d), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(engine->pv_lines[k].depth, 5);
    EXPECT_TRUE(IsLegal(&engine->pos, engine->pv_lines[k].moves[0]));
    if (k > 0) {
      // Equal scores are allowed between neighbours, but two lines may not start with the same
      // move.
      EXPECT_GE(engine->pv_lines[k - 1].score, engine->pv_lines[k].score);
      EXPECT_NE(engine->pv_lines[k - 1].moves[0], engine->pv_lines[k].moves[0]);
    }
  }
}

TEST(Root, MateTargetMustBeMetExactly) {
  {
    SCOPED_TRACE("mate in two asked, mate in two on the board");
    Engine* engine = EngineAt("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
    engine->limits.mate = 2;
    engine->limits.depth = 10;
    engine->stopped = 0;
    ASSERT_EQ(Think(engine), 1);
    // Mate in two is three plies, hence 30000 - 3. Meeting the target ends the search before the
    // depth limit of 10.
    EXPECT_EQ(engine->pv_lines[0].score, MATE - 3);
    EXPECT_LT(engine->state.iteration, 10);
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
  }
  {
    SCOPED_TRACE("mate in two asked, mate in one on the board");
    Engine* engine = EngineAt("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    engine->limits.mate = 2;
    engine->limits.depth = 5;
    engine->stopped = 0;
    ASSERT_EQ(Think(engine), 1);
    // The mate in one scores 29999, not the 29997 that a target of two calls for, so it does not
    // end the search early. It is still the move played.
    EXPECT_EQ(engine->state.iteration, 5);  // ran to the depth limit
    EXPECT_EQ(engine->best_move, FindMove(&engine->pos, "a1a8"));
  }
}
