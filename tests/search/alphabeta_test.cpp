// The engine's search: what can be checked without playing games. Its pruning, extensions
// and time manager must keep every promise the reference engine's search keeps.
#include <gtest/gtest.h>

#include <string>

#include "search/alphabeta.h"
#include "search/params.h"
#include "search/quiesce.h"
#include "search/search_support.h"
#include "search/think.h"

using search_test::EngineAt;
using search_test::FindMove;
using search_test::IsLegal;
using search_test::PrepareRoot;
using search_test::SamePosition;

namespace {

Engine* DefaultEngineAt(const char* fen) {
  Engine* engine = EngineAt(fen);
  SelectEngine(engine, false);
  return engine;
}

// Searches to depth and returns the engine, position restored, best move set.
Engine* SearchDepth(const char* fen, int depth) {
  Engine* engine = DefaultEngineAt(fen);
  engine->limits.depth = depth;
  engine->stopped = 0;
  EXPECT_EQ(Think(engine), 1) << fen;
  return engine;
}

TEST(EngineSearch, FindsMatesWithTheirDistance) {
  const struct {
    const char* fen;
    const char* move;
    int32_t score;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", MATE - 1},  // back rank
      {"k7/2P5/1K6/8/8/8/8/8 w - - 0 1", nullptr, MATE - 1},     // by promotion (queen or rook)
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", nullptr, MATE - 3},    // two rooks, mate in 2
      {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6", MATE - 3},   // a quiet sacrifice first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Engine* engine = SearchDepth(c.fen, 10);
    const PvLine& line = engine->pv_lines[0];
    if (c.move != nullptr) {
      EXPECT_EQ(engine->best_move, FindMove(&engine->pos, c.move));
    }
    EXPECT_EQ(line.score, c.score);
  }
}

// Deep searches of sparse endings drive the extensions as far as they go: the ply records
// must never be overrun (ASan sees it), and the answer is legal with the position intact.
TEST(EngineSearch, DeepSearchesStayInsideThePlyRecords) {
  const char* fens[] = {
      "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
      "8/8/1k6/8/8/8/2Q5/K7 w - - 0 1",          // checks all the way down
      "6k1/8/6K1/8/8/8/8/5Q2 w - - 0 1",
      "8/P7/8/8/8/8/p7/K6k w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Engine* engine = DefaultEngineAt(fen);
    Position before = engine->pos;
    engine->limits.depth = 40;
    engine->limits.nodes = 400000;
    engine->stopped = 0;
    ASSERT_EQ(Think(engine), 1);
    EXPECT_TRUE(SamePosition(engine->pos, before));
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
  }
}

TEST(EngineSearch, LimitsAreObeyed) {
  constexpr const char* FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  {
    SCOPED_TRACE("depth");
    Engine* engine = SearchDepth(FEN, 6);
    EXPECT_EQ(engine->pv_lines[0].depth, 6);
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
  }
  {
    SCOPED_TRACE("nodes");
    Engine* engine = DefaultEngineAt(FEN);
    engine->limits.nodes = 20000;
    engine->stopped = 0;
    ASSERT_EQ(Think(engine), 1);
    // No node is entered past the limit; the quiescence node searching when it is reached
    // still counts the captures it prunes, a few at most.
    EXPECT_GE(engine->state.stats.nodes, 20000);
    EXPECT_LE(engine->state.stats.nodes, 20000 + 32);
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
  }
  {
    SCOPED_TRACE("clock");
    Engine* engine = DefaultEngineAt(FEN);
    engine->limits.timed = 1;
    engine->limits.wtime = engine->limits.btime = 2000;
    engine->stopped = 0;
    const int64_t start = ClockMs();
    ASSERT_EQ(Think(engine), 1);
    // The hard limit is at most a quarter of the clock; generous for a loaded machine.
    EXPECT_LT(ClockMs() - start, 1500);
    EXPECT_TRUE(IsLegal(&engine->pos, engine->best_move));
  }
}

TEST(EngineSearch, TimeLimitsKeepInsideTheClock) {
  const struct {
    int32_t time, inc, movestogo;
  } cases[] = {{60000, 0, 0}, {5000, 50, 0}, {300, 1000, 0}, {1000, 0, 1}, {100000, 0, 40}, {-20, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << "+" << c.inc << " / " << c.movestogo);
    Engine* engine = DefaultEngineAt("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    SearchLimits& l = engine->limits;
    l.timed = 1;
    l.wtime = c.time;
    l.winc = c.inc;
    l.movestogo = c.movestogo;
    AllocateTime(engine);
    EXPECT_GE(l.budget, 1);
    EXPECT_GE(l.soft_budget, 1);
    EXPECT_LE(l.soft_budget, l.budget);
    if (c.time > 100) {
      EXPECT_LE(l.budget, c.time - 50);
    }
  }
}

// The time manager weighs the best move's share of the last iteration's nodes: the share
// counts every aspiration pass of that iteration, and a move that wins a queen outright
// takes most of the work.
TEST(EngineSearch, BestMoveShareOfTheIteration) {
  const struct {
    const char* fen;
    bool dominant;  // one move is far better than the rest
  } cases[] = {
      {"3qk3/8/8/8/8/8/3R4/3QK3 w - - 0 1", true},  // Rxd8+ wins the queen
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Engine* engine = SearchDepth(c.fen, 9);
    const SearchState& state = engine->state;
    ASSERT_GT(state.iteration_nodes, 0);
    EXPECT_GT(state.best_move_nodes, 0);
    EXPECT_LE(state.best_move_nodes, state.iteration_nodes);
    EXPECT_LE(state.iteration_nodes, state.stats.nodes);
    // The winning move's own subtree, not some other move's: several times an even share.
    const int64_t moves = state.plies[0].list.count;
    if (c.dominant) {
      EXPECT_GE(state.best_move_nodes * 100 / state.iteration_nodes, 300 / moves) << moves << " moves";
    }
  }
}

// A shallow node far below beta is given up only when the captures cannot lift it either:
// here taking the queen gains far more than the margin, so a bound above the evaluation but
// below the capture's value is not razored (what the full search then finds is the network's
// matter: today it sees the recapture that the quiescence search does not); one above the
// capture's value is razored and fails low at once.
TEST(EngineSearch, RazoringAsksTheCapturesFirst) {
  const char* fen = "r3k2r/ppp5/8/3q4/4P3/8/8/4K3 w - - 0 1";
  Engine* engine = DefaultEngineAt(fen);
  PrepareRoot(engine);
  const int32_t eval = Evaluate(engine);
  const int32_t captures = Quiesce(-MATE, MATE, 1, NO_EVAL, engine);
  const int depth = 2;
  ASSERT_LT(eval + params::RAZOR_MARGIN * depth, captures - 50) << "the fixture needs a large capture";
  struct Case {
    int32_t beta;
    bool razored;
  };
  for (const Case c : {Case{captures - 50, false}, Case{captures + 50, true}}) {
    SCOPED_TRACE(c.beta);
    engine = DefaultEngineAt(fen);
    PrepareRoot(engine);
    const int32_t v = SearchZW(c.beta, 1, depth, engine);
    if (c.razored) {
      EXPECT_LT(v, c.beta);
    }
    EXPECT_EQ(engine->state.stats.razor_prunes, c.razored ? 1 : 0);
  }
}

// A search that inherits the histories plays the same legal, position-preserving game; a
// new engine or game starts from none.
TEST(EngineSearch, HistoriesCarryOverUntilANewGame) {
  Engine* engine = SearchDepth("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 7);
  int64_t sum = 0;
  for (const auto& from : engine->state.history.butterfly[WHITE])
    for (int32_t v : from) sum += v != 0;
  EXPECT_GT(sum, 0);
  ResetSearchState(engine);
  int64_t kept = 0;
  for (const auto& from : engine->state.history.butterfly[WHITE])
    for (int32_t v : from) kept += v != 0;
  EXPECT_EQ(kept, sum);
  ClearHistory(engine);
  for (const auto& from : engine->state.history.butterfly[WHITE])
    for (int32_t v : from) EXPECT_EQ(v, 0);
}

}  // namespace
