/*
 * Checks how a line of best moves is built up from the row one ply deeper, and what a search reset
 * clears. The fixture zeroes the search state, each test writes marker words straight into the
 * rows, and the results are read back word by word. No position is set up and no search runs.
 */
#include "search/records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "search/engine.h"

namespace {

class RecordsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine = CreateEngine();
    // Zero bytes put an end word at every index of every row, so a test writes just the entries
    // that matter to it.
    std::memset(&engine->state, 0, sizeof engine->state);
  }
  Move* Row(int ply) { return engine->state.plies[ply].pv; }
  Engine* engine = nullptr;
};

// The line of ply p starts at index p of its row, so words keep their index when copied up: 0x101
// and 0x102 stay at 5 and 6, the end word at 7. The marker 0x555 at 9 shows that copying stopped
// there.
TEST_F(RecordsTest, UpdatePvPrependsTheMoveToTheNextRow) {
  Move* next = Row(5);
  next[5] = 0x101;
  next[6] = 0x102;
  next[7] = 0;
  next[8] = 0x999;  // beyond the end word: not copied
  Move* row = Row(4);
  row[9] = 0x555;
  UpdatePv(&engine->state, 0x100, 4);
  EXPECT_EQ(row[4], 0x100u);
  EXPECT_EQ(row[5], 0x101u);
  EXPECT_EQ(row[6], 0x102u);
  EXPECT_EQ(row[7], 0u);
  EXPECT_EQ(row[8], 0u);
  EXPECT_EQ(row[9], 0x555u);
}

TEST_F(RecordsTest, UpdatePvWithAnEmptyNextRow) {
  Row(1)[1] = 0;
  Row(1)[2] = 0x77;
  Row(0)[2] = 0x66;
  UpdatePv(&engine->state, 0x100, 0);
  EXPECT_EQ(Row(0)[0], 0x100u);
  EXPECT_EQ(Row(0)[1], 0u);
  EXPECT_EQ(Row(0)[2], 0x66u);
}

// Ply 63 has no row below it to copy from, so the move is stored alone and no end word follows it.
TEST_F(RecordsTest, UpdatePvAtTheLastPlyWritesOneEntry) {
  Move before[MAX_PLY];
  for (int j = 0; j < MAX_PLY; ++j) Row(63)[j] = before[j] = 0x200 + j;
  UpdatePv(&engine->state, 0x100, 63);
  for (int j = 0; j < 63; ++j) EXPECT_EQ(Row(63)[j], before[j]);
  EXPECT_EQ(Row(63)[63], 0x100u);
}

// Row 11 has no end word here, so the end of the array has to stop the copy.
TEST_F(RecordsTest, UpdatePvCopiesAFullRowToTheLastEntry) {
  for (int j = 11; j < MAX_PLY; ++j) Row(11)[j] = 0x300 + j;
  UpdatePv(&engine->state, 0x100, 10);
  EXPECT_EQ(Row(10)[10], 0x100u);
  for (int j = 11; j < MAX_PLY; ++j) EXPECT_EQ(Row(10)[j], static_cast<Move>(0x300 + j));
}

TEST_F(RecordsTest, ResetSearchStateClearsTheSearchButKeepsThePvLines) {
  engine->clock_persists = 0;
  SearchState& state = engine->state;
  state.iteration = 7;
  // The low 32 bits of this count are zero, so a reset that cleared half the counter would be
  // noticed.
  state.stats.nodes = int64_t{1} << 40;
  state.stats.pawn_cache_hits = 3;
  for (SearchPly& ply : state.plies) {
    ply.null_made = ply.reducible = 1;
    ply.killers[0] = ply.killers[1] = ply.mate_killers[1] = 0x1234;
    ply.pv[0] = ply.pv[63] = 0x4321;
  }
  engine->pv_lines[9].score = 55;
  engine->pv_lines[9].moves[0] = 0x8888;
  ResetSearchState(engine);
  EXPECT_EQ(state.iteration, 0);
  const SearchStats zero{};
  EXPECT_EQ(std::memcmp(&state.stats, &zero, sizeof zero), 0);
  for (const SearchPly& ply : state.plies) {
    EXPECT_EQ(ply.null_made, 0);
    EXPECT_EQ(ply.reducible, 0);
    EXPECT_EQ(ply.killers[0] | ply.killers[1] | ply.mate_killers[0] | ply.mate_killers[1], 0u);
    for (Move m : ply.pv) EXPECT_EQ(m, 0u);
  }
  EXPECT_EQ(engine->pv_lines[9].score, 55);
  EXPECT_EQ(engine->pv_lines[9].moves[0], 0x8888u);
}

}  // namespace
