/*
 * Tests how a search is given its time, how it is stopped, and what it leaves behind. AllocateTime
 * turns the clock fields into a budget and a reserve; CheckTime and NodeEntryCheck end a search by
 * throwing SearchAborted, with the moves made so far taken back. The later tests run Think as a
 * whole and look at the position, the best move and the flags. The engine is shared between tests
 * and Think leaves stopped set, so it is cleared before each search.
 */
#include "search/think.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/reports.h"
#include "search/root.h"
#include "search/search_support.h"

using search_test::EngineAt;
using search_test::FindMove;
using search_test::IsLegal;
using search_test::SamePosition;

namespace {

constexpr const char* MIDDLEGAME = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Inputs as they stand in SearchLimits, in milliseconds apart from movestogo, followed by the
// budget and reserve expected from them.
struct AllocationCase {
  const char* name;
  const char* fen;
  int32_t wtime, btime, winc, binc, movestogo, movetime;
  int32_t budget, reserve;
};

constexpr const char* WHITE_FEN = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
constexpr const char* BLACK_FEN = "4k3/8/8/8/8/8/8/4K3 b - - 0 1";

// The budget is clock / n plus half the increment, where n is 30, or movestogo + 1 when that is
// given: 60000 / 20 + 1000 / 2 = 3500. It is held below the clock by 50 ms or 5 percent, whichever
// is more. The expected reserves equal a quarter of budget plus increment, rounded down: (3500 +
// 1000) / 4 = 1125.
const AllocationCase ALLOCATION_CASES[] = {
    {"thirty moves assumed", WHITE_FEN, 60000, 60000, 0, 0, 0, 0, 2000, 500},
    {"increment and moves to go", WHITE_FEN, 60000, 60000, 1000, 1000, 19, 0, 3500, 1125},
    {"Black reads its own fields", BLACK_FEN, 1000, 60000, 5000, 0, 0, 0, 2000, 500},
    {"movestogo below 0 counts as none", WHITE_FEN, 60000, 60000, 0, 0, -1, 0, 2000, 500},
    {"ponder example", WHITE_FEN, 10000, 10000, 0, 0, 0, 0, 333, 83},
    // 300/30 + 1000/2 = 510 would plan past the clock; keep 50 ms of it.
    {"never past the clock", WHITE_FEN, 300, 300, 1000, 1000, 0, 0, 250, 312},
    {"5 percent margin on a long clock", WHITE_FEN, 20000, 20000, 40000, 0, 0, 0, 19000, 14750},
    {"a clock already below zero", WHITE_FEN, -20, 5000, 0, 0, 0, 0, 1, 0},
    {"move time is the budget", WHITE_FEN, 0, 0, 0, 0, 0, 200, 200, 50},
    {"move time within the clock", WHITE_FEN, 1000, 1000, 0, 0, 0, 5000, 950, 237},
};

}  // namespace

TEST(Think, TimeAllocation) {
  for (const AllocationCase& c : ALLOCATION_CASES) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt(c.fen);
    SearchLimits& l = engine->limits;
    l.wtime = c.wtime;
    l.btime = c.btime;
    l.winc = c.winc;
    l.binc = c.binc;
    l.movestogo = c.movestogo;
    l.movetime = c.movetime;
    AllocateTime(engine);
    EXPECT_EQ(l.budget, c.budget);
    EXPECT_EQ(l.reserve, c.reserve);
  }
}

TEST(Think, TimeAllocationWithExtremeValues) {
  Engine* engine = EngineAt(WHITE_FEN);
  SearchLimits& l = engine->limits;
  l.wtime = INT32_MAX;
  l.winc = INT32_MAX;
  l.movestogo = INT32_MAX;  // n would overflow in 32 bits
  AllocateTime(engine);
  EXPECT_GT(l.budget, 0);
  EXPECT_LT(l.budget, INT32_MAX);
  // Half the increment plus the whole increment is already more than 32 bits can hold, so a narrow
  // sum would show up here as a negative reserve.
  EXPECT_GE(l.reserve, 0);
}

TEST(Think, TimeStopRule) {
  Engine* engine = EngineAt(MIDDLEGAME);
  SearchLimits& l = engine->limits;
  struct StopCase {
    const char* name;
    int32_t wtime, movetime;
    uint8_t timed, infinite, pondering;
    bool stops;
  };
  // All cases have overrun their budget, 50 ms used against 10, so the flags alone decide. It is
  // timed, not a nonzero clock, that says a clock is running, and infinite or pondering overrides
  // it.
  const StopCase cases[] = {
      {"clock spent", 1000, 0, 1, 0, 0, true},
      {"move time spent", 0, 10, 1, 0, 0, true},
      {"a zero clock is still a clock", 0, 0, 1, 0, 0, true},
      {"no clock: runs to its own limit", 0, 0, 0, 0, 0, false},
      {"pondering", 1000, 0, 1, 0, 1, false},
      {"infinite", 1000, 0, 1, 1, 0, false},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // This resets the limits but not pondering, which belongs to the engine and is set for each
    // case below.
    l = SearchLimits{};
    l.wtime = c.wtime;
    l.movetime = c.movetime;
    l.timed = c.timed;
    l.infinite = c.infinite;
    engine->pondering = c.pondering;
    engine->stopped = 0;
    l.budget = 10;
    l.start_time = ClockMs() - 50;
    bool thrown = false;
    try {
      // Ply 0 means that no moves have to be taken back.
      CheckTime(engine, 0);
    } catch (const SearchAborted& abort) {
      thrown = true;
      // A stop on time leaves at_limit false; the node limit sets it.
      EXPECT_FALSE(abort.at_limit);
    }
    EXPECT_EQ(thrown, c.stops);
    EXPECT_EQ(engine->stopped != 0, c.stops);
    // The elapsed time is updated even when the search goes on.
    EXPECT_GE(l.elapsed, 50);
  }
  engine->pondering = 0;
}

// Two captures with a null move between them cover the restoring of pieces as well as the bare
// change of side. The ply passed to AbortSearch has to equal the number of moves made, here 3.
TEST(Think, AbortTakesTheMovesBack) {
  Engine* engine = EngineAt(MIDDLEGAME);
  static Position before;
  before = engine->pos;
  SetMove(&engine->pos, FindMove(&engine->pos, "e2a6"));
  SetMove(&engine->pos, NULL_MOVE);
  SetMove(&engine->pos, FindMove(&engine->pos, "d5e6"));
  engine->stopped = 0;
  EXPECT_THROW(AbortSearch(engine, 3), SearchAborted);
  EXPECT_TRUE(SamePosition(engine->pos, before));
  EXPECT_EQ(engine->stopped, 1);
}

// The limit is tested with at-or-above, not equality, since the count can jump over it: 99 of 100
// passes and 101 aborts.
TEST(Think, NodeLimitAtNodeEntry) {
  Engine* engine = EngineAt(MIDDLEGAME);
  engine->limits.nodes = 100;
  engine->state.stats.nodes = 99;
  EXPECT_NO_THROW(NodeEntryCheck(engine, 0));
  engine->state.stats.nodes = 101;  // passed by moves that the quiescence search skipped
  try {
    NodeEntryCheck(engine, 0);
    ADD_FAILURE() << "no abort at the node limit";
  } catch (const SearchAborted& abort) {
    EXPECT_TRUE(abort.at_limit);
  }
}

// The first position is checkmate and the second stalemate; Think answers both with 0.
TEST(Think, NoLegalMoveReturnsZero) {
  for (const char* fen : {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    Engine* engine = EngineAt(fen);
    static Position before;
    before = engine->pos;
    engine->stopped = 0;
    EXPECT_EQ(Think(engine), 0);
    EXPECT_TRUE(SamePosition(engine->pos, before));
    EXPECT_EQ(engine->searching, 0);
  }
}

// Every way a search can end leaves the root position on the board and a legal best move.
TEST(Think, EveryEndRestoresThePosition) {
  struct EndCase {
    const char* name;
    const char* fen;
    int32_t depth, nodes, movetime, mate;
  };
  // A zero field means that this limit is not set. Twenty nodes are fewer than the root moves of
  // this position, so that search is cut off before its first iteration is complete and must still
  // name a legal move.
  const EndCase cases[] = {
      {"depth limit", MIDDLEGAME, 4, 0, 0, 0},
      {"node limit", MIDDLEGAME, 0, 30000, 0, 0},
      {"node limit inside the first iteration", MIDDLEGAME, 0, 20, 0, 0},
      {"move time", MIDDLEGAME, 0, 0, 60, 0},
      {"mate target", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 0, 0, 0, 2},
      {"negative depth", MIDDLEGAME, -1, 0, 0, 0},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt(c.fen);
    static Position before;
    before = engine->pos;
    engine->limits.depth = c.depth;
    engine->limits.nodes = c.nodes;
    engine->limits.movetime = c.movetime;
    // Without this flag the move time would be ignored, as the stop rule looks at timed.
    engine->limits.timed = c.movetime != 0;
    engine->limits.mate = c.mate;
    engine->stopped = 0;
    ASSERT_EQ(Think(engine), 1);
    EXPECT_TRUE(SamePosition(engine->pos, before));
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
    EXPECT_EQ(engine->stopped, 1);
    EXPECT_EQ(engine->searching, 0);
  }
}

TEST(Think, NodeLimitIsHonouredClosely) {
  Engine* engine = EngineAt(MIDDLEGAME);
  engine->limits.nodes = 50000;
  engine->stopped = 0;
  ASSERT_EQ(Think(engine), 1);
  EXPECT_GE(engine->state.stats.nodes, 50000);
  // The count may run past the limit, but by less than one check interval.
  EXPECT_LT(engine->state.stats.nodes, 50000 + CHECK_INTERVAL);
}

TEST(Think, MoveTimeEndsAfterItsBudget) {
  Engine* engine = EngineAt(MIDDLEGAME);
  engine->limits.movetime = 100;
  engine->limits.timed = 1;
  engine->stopped = 0;
  const int64_t start = ClockMs();
  ASSERT_EQ(Think(engine), 1);
  const int64_t took = ClockMs() - start;
  // With no clock given, the budget is the full move time of 100 ms, and the search ends at a
  // check that finds more than that elapsed.
  EXPECT_GT(engine->limits.elapsed, 100);
  EXPECT_LT(took, 10000);  // a hang guard, not a speed test
}

// EngineAt leaves the limits zeroed, so timed is off and depth alone ends the search. The first
// two moves of the best line become the best move and the ponder move.
TEST(Think, DepthSearchWithoutClockIsNotCutShort) {
  Engine* engine = EngineAt(MIDDLEGAME);
  engine->limits.depth = 4;
  engine->stopped = 0;
  ASSERT_EQ(Think(engine), 1);
  EXPECT_EQ(engine->state.iteration, 4);
  EXPECT_EQ(engine->pv_lines[0].depth, 4);
  EXPECT_EQ(engine->best_move, engine->pv_lines[0].moves[0]);
  EXPECT_EQ(engine->ponder_move, engine->pv_lines[0].moves[1]);
}

TEST(Think, SearchmovesRestrictsTheAnswer) {
  Engine* engine = EngineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  MoveList* root = &engine->state.plies[0].list;
  // The permitted moves are written into the ply 0 list before Think runs, and searchmoves tells
  // it to use them. FindMove generates into a buffer of its own, so it does not disturb this list.
  InitMoveList(root, engine->state.entries, &engine->pos);
  const Move a = FindMove(&engine->pos, "a2a3");
  const Move h = FindMove(&engine->pos, "h2h3");
  (root->end++)->move = a;
  (root->end++)->move = h;
  engine->limits.searchmoves = 1;
  engine->limits.depth = 4;
  engine->stopped = 0;
  ASSERT_EQ(Think(engine), 1);
  EXPECT_TRUE(engine->best_move == a || engine->best_move == h);
}

// Several check points can fall on one node count (a node handing over to the quiescence
// search at its own ply, a null move); the progress line still comes once per count.
TEST(Think, ProgressIsReportedOncePerNodeCount) {
  Engine* engine = EngineAt(MIDDLEGAME);
  engine->host = UciHost();
  engine->stopped = 0;
  InitSearch(engine);
  // Progress lines carry the iteration as their depth, and the search for "info depth 3 " below
  // relies on this value.
  engine->state.iteration = 3;
  auto progress_lines = [engine](int64_t nodes, int checks) {
    engine->state.stats.nodes = nodes;
    testing::internal::CaptureStdout();
    for (int i = 0; i < checks; ++i) CheckTime(engine, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    int lines = 0;
    // Stepping one past each match keeps find from returning the same line again.
    for (size_t at = 0; (at = out.find("info depth 3 ", at)) != std::string::npos; ++at) ++lines;
    return lines;
  };
  EXPECT_EQ(progress_lines(PROGRESS_INTERVAL, 3), 1);
  // This count is a check point but not a multiple of PROGRESS_INTERVAL, so nothing is printed.
  EXPECT_EQ(progress_lines(PROGRESS_INTERVAL + CHECK_INTERVAL, 2), 0);
  EXPECT_EQ(progress_lines(2 * PROGRESS_INTERVAL, 2), 1);
  // The engine is shared, so the silent host is put back to keep later searches from printing.
  engine->host = SilentHost();
}
