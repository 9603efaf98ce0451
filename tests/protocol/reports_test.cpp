/*
 * Pins down the text that the report functions print for a UCI host: progress, score, current
 * move, best move and statistics lines. No search runs here. The tests write the inputs
 * (iteration, elapsed time, counters, variation records) straight into one front end, call a
 * report function and compare the captured stdout. Score lines come from the records, while depth,
 * nodes and time on the progress line come from the search state and limits. Checks that print
 * moves need a working board and move generator, so they skip or stop early without one.
 */
#include "protocol/reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/frontend.h"
#include "protocol/xboard.h"
#include "protocol_support.h"

namespace {

using namespace protocol_test;

// The moving piece is part of a move's encoding, so these constants are built without a board.
constexpr Move E2E4 = MakeMove(E2, E4, PAWN);
constexpr Move E7E5 = MakeMove(E7, E5, PAWN);
constexpr Move G1F3 = MakeMove(G1, F3, KNIGHT);

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine_ = CreateFrontEnd();
    // The reset comes before the host, tables and records are set, so that what the tests rely on
    // is written last.
    ResetEngine(engine_, PROTOCOL_UCI);
    engine_->host = UciHost();
    AllocateTables(engine_);
    for (PvLine& line : engine_->pv_lines) {
      line = PvLine{};
      // A score of -MATE marks a record as unfilled. The MultiPV test depends on this for the
      // records it leaves alone.
      line.score = -MATE;
    }
  }
  void TearDown() override { FreeTables(engine_); }

  // Overwrites the score and depth but only as many moves as are passed; later entries keep their
  // old values. A call without moves therefore keeps the row of an earlier call, which the mate
  // distance test uses.
  PvLine* Line(int k, int score, int depth, std::initializer_list<Move> moves = {}) {
    PvLine* line = &engine_->pv_lines[k];
    line->score = score;
    line->depth = depth;
    int i = 0;
    for (Move m : moves) line->moves[i++] = m;
    return line;
  }

  // Google Test allows one stdout capture at a time, so the callable must not call Output itself.
  template <typename F>
  std::string Output(F report) {
    testing::internal::CaptureStdout();
    report();
    return testing::internal::GetCapturedStdout();
  }

  FrontEnd* engine_ = nullptr;
};

// The speed is rounded, not truncated: 48211 * 1000 / 130 is 370853.8, printed as 370854. With no
// moves in the record, the line still ends in "pv " and a space.
TEST_F(Reports, IterationPrintsProgressThenOneScoreLine) {
  engine_->state.iteration = 7;
  engine_->limits.elapsed = 130;
  engine_->state.stats.nodes = 48211;
  Line(0, 25, 7);
  EXPECT_EQ(Output([&] { ReportIteration(engine_); }),
            "info depth 7 time 130 nodes 48211 nps 370854 hashfull 0\n"
            "info score cp 25 depth 7 nodes 48211 time 130 pv \n");
}

TEST_F(Reports, ScoreForms) {
  struct Case {
    int score;
    const char* text;
  };
  // Mate distance is counted in moves, half the plies below 30000 rounded up: 29997 is 3 plies, so
  // mate 2, and 29936 is 64 plies, so mate 32. One point lower, 29935, is already a centipawn
  // score. Negative scores mirror this.
  const Case cases[] = {
      {0, "cp 0"},          {-25, "cp -25"},        {29935, "cp 29935"},   {-29935, "cp -29935"},
      {29999, "mate 1"},    {29998, "mate 1"},      {29997, "mate 2"},     {-29998, "mate -1"},
      {-29996, "mate -2"},  {29936, "mate 32"},     {-29936, "mate -32"},
  };
  engine_->state.iteration = 3;
  engine_->limits.elapsed = 10;
  engine_->state.stats.nodes = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    Line(0, c.score, 3);
    const std::string out = Output([&] { ReportIteration(engine_); });
    // The leading newline ties the match to the start of the second line, and the text after the
    // score keeps a longer number from matching.
    EXPECT_NE(out.find(std::string("\ninfo score ") + c.text + " depth 3 nodes 100 time 10 pv \n"), std::string::npos)
        << out;
  }
}

// Only the divisor is raised to 1 ms: the time still prints as 0, and the speed is 5000000000 *
// 1000 / 1. Both numbers exceed 32 bits.
TEST_F(Reports, NodeCountsBeyond32BitsAndZeroElapsed) {
  engine_->state.iteration = 20;
  engine_->limits.elapsed = 0;  // counted as 1 ms
  engine_->state.stats.nodes = 5000000000LL;
  Line(0, 10, 20);
  EXPECT_EQ(Output([&] { ReportIteration(engine_); }),
            "info depth 20 time 0 nodes 5000000000 nps 5000000000000 hashfull 0\n"
            "info score cp 10 depth 20 nodes 5000000000 time 0 pv \n");
}

// Variations are numbered from 1 although records count from 0. The multipv field appears here but
// not in the tests that leave multi_pv at its reset value.
TEST_F(Reports, MultiPvNumbersLinesAndSkipsUnfilledRecords) {
  engine_->multi_pv = 4;
  engine_->state.iteration = 2;
  engine_->limits.elapsed = 5;
  engine_->state.stats.nodes = 50;
  Line(0, 30, 2);
  Line(1, 10, 2);
  // Records 2 and 3 were not filled: the position had only two root moves.
  EXPECT_EQ(Output([&] { ReportIteration(engine_); }),
            "info depth 2 time 5 nodes 50 nps 10000 hashfull 0\n"
            "info score cp 30 depth 2 nodes 50 time 5 multipv 1 pv \n"
            "info score cp 10 depth 2 nodes 50 time 5 multipv 2 pv \n");
}

TEST_F(Reports, PrincipalVariationMovesUpToTheMateDistance) {
  REQUIRE_FEATURE(MoveGenReady());
  SetStartPosition(&engine_->pos);
  engine_->state.iteration = 4;
  engine_->limits.elapsed = 1;
  engine_->state.stats.nodes = 7;
  Line(0, 12, 4, {E2E4, E7E5, G1F3});
  std::string out = Output([&] { ReportIteration(engine_); });
  EXPECT_NE(out.find("info score cp 12 depth 4 nodes 7 time 1 pv e2e4 e7e5 g1f3 \n"), std::string::npos) << out;
  // The row still holds all three moves from the first call. A score of 29999 is one ply from mate
  // and prints one move; -29998 below is two plies and prints two.
  Line(0, 29999, 4);  // mate in one: one move, whatever the row holds after it
  out = Output([&] { ReportIteration(engine_); });
  EXPECT_NE(out.find("info score mate 1 depth 4 nodes 7 time 1 pv e2e4 \n"), std::string::npos) << out;
  Line(0, -29998, 4);
  out = Output([&] { ReportIteration(engine_); });
  EXPECT_NE(out.find("info score mate -1 depth 4 nodes 7 time 1 pv e2e4 e7e5 \n"), std::string::npos) << out;
}

// One encoded move has three spellings, chosen by fen_version alone. Castling is not legal in the
// start position, so this also shows that the best move is printed without a legality check when
// no ponder move is given.
TEST_F(Reports, CastlingFollowsFenVersion) {
  REQUIRE_FEATURE(MoveGenReady());
  SetStartPosition(&engine_->pos);
  engine_->fen_version = FEN_STANDARD;
  EXPECT_EQ(Output([&] { ReportBestMove(engine_, WHITE_OO, 0); }), "bestmove e1g1\n");
  engine_->fen_version = FEN_ARENA;
  EXPECT_EQ(Output([&] { ReportBestMove(engine_, WHITE_OO, 0); }), "bestmove O-O\n");
  engine_->fen_version = FEN_CHESS960;
  EXPECT_EQ(Output([&] { ReportBestMove(engine_, WHITE_OO, 0); }), "bestmove e1h1\n");
}

TEST_F(Reports, BestMove) {
  // The null move needs no board, so this check comes before the move generator test and counts
  // even where the rest cannot run.
  EXPECT_EQ(Output([&] { ReportBestMove(engine_, NULL_MOVE, NULL_MOVE); }), "bestmove 0000\n");
  if (!MoveGenReady()) return;
  SetStartPosition(&engine_->pos);
  const std::string before = FenOf(&engine_->pos);
  // The ponder move is printed only when it is a legal reply to the best move.
  const struct {
    Move best, ponder;
    const char* line;
  } cases[] = {
      {E2E4, E7E5, "bestmove e2e4 ponder e7e5\n"},
      {E2E4, NULL_MOVE, "bestmove e2e4\n"},
      {E2E4, E2E4, "bestmove e2e4\n"},  // White's move again: not Black's to play
      {E2E4, MakeMove(E7, E4, PAWN), "bestmove e2e4\n"},  // no pawn move of three squares
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Output([&] { ReportBestMove(engine_, c.best, c.ponder); }), c.line);
    // Judging the reply involves the position after the best move, so the engine's own position
    // must come out of the report unchanged.
    EXPECT_EQ(FenOf(&engine_->pos), before);
  }
}

// With a threshold of 5, iteration 4 silences the two separate reports, yet ReportIteration still
// prints its own progress line. The threshold is inclusive: iteration 5 prints.
TEST_F(Reports, InfoDepthHoldsBackCurrMoveAndProgressOnly) {
  engine_->info_depth = 5;
  engine_->state.iteration = 4;
  engine_->limits.elapsed = 2;
  engine_->state.stats.nodes = 2097152;
  Line(0, 1, 4);
  EXPECT_EQ(Output([&] { ReportCurrMove(engine_, E2E4, 1); }), "");
  EXPECT_EQ(Output([&] { ReportProgress(engine_); }), "");
  EXPECT_EQ(Output([&] { ReportIteration(engine_); }),
            "info depth 4 time 2 nodes 2097152 nps 1048576000 hashfull 0\n"
            "info score cp 1 depth 4 nodes 2097152 time 2 pv \n");
  engine_->state.iteration = 5;
  EXPECT_EQ(Output([&] { ReportProgress(engine_); }), "info depth 5 time 2 nodes 2097152 nps 1048576000 hashfull 0\n");
  if (!MoveGenReady()) return;
  SetStartPosition(&engine_->pos);
  EXPECT_EQ(Output([&] { ReportCurrMove(engine_, E2E4, 3); }), "info currmovenumber 3 currmove e2e4\n");
}

// The percentages have different bases. Table, IID, reduction and quiescence figures are shares of
// the 200 nodes; cache hits are shares of 80 evaluation calls, PV fail highs of 8 searches
// (12.50%) and LMR fail highs of 40 reductions. Quiescence nodes are counted apart from nodes, so
// their share can pass 100%. The pawn counters are not set here and must be zero after the reset.
TEST_F(Reports, StatisticsBlock) {
  SearchStats& s = engine_->state.stats;
  s.nodes = 200;
  s.tt_hits = 50;
  s.tt_moves = 20;
  s.iid_calls = 2;
  s.eval_calls = 80;
  s.eval_cache_hits = 20;
  s.null_tries = 0;  // an empty base gives 0 percent, not a division by zero
  s.lmr_reductions = 40;
  s.lmr_fail_highs = 10;
  s.pv_zw_searches = 8;
  s.pv_fail_highs = 1;
  s.futility_prunes = 3;
  s.razor_prunes = 1;
  s.qnodes = 3000000000LL;
  EXPECT_EQ(Output([&] { ReportStatistics(engine_); }),
            "info string Transposition Table: [Hits 50 (25.00%) | Moves 20 (10.00%) | IID calls: 2 (1.00%)]\n"
            "info string Evaluation:          [Calls 80 | Cache hits 20 (25.00%)]\n"
            "info string Pawn evaluation:     [Calls 0 | Cache hits 0 (0.00%)]\n"
            "info string Null move:           [Tries 0 | Cutoffs 0 (0.00%)]\n"
            "info string Reductions:          [LMR 40 (20.00%) | Futility 3 (1.50%) | Razoring 1 (0.50%)]\n"
            "info string Fail High:           [PV 1 (12.50%) | LMR 10 (25.00%)]\n"
            "info string Quiescence Nodes:    [3000000000 (1500000000.00%)]\n");
}

// The host alone decides whether UCI text appears. Only "info " and "bestmove" are ruled out, so a
// host may print text of its own.
TEST_F(Reports, OtherProtocolsPrintNoUciText) {
  engine_->state.iteration = 9;
  Line(0, 5, 9);
  for (SearchHost* host : {SilentHost(), XBoardHost()}) {
    SCOPED_TRACE(host == SilentHost() ? "silent" : "XBoard");
    engine_->host = host;
    const std::string out = Output([&] {
      ReportCurrMove(engine_, E2E4, 1);
      ReportProgress(engine_);
      ReportIteration(engine_);
      ReportStatistics(engine_);
      ReportBestMove(engine_, NULL_MOVE, NULL_MOVE);
    });
    EXPECT_EQ(out.find("info "), std::string::npos) << out;
    EXPECT_EQ(out.find("bestmove"), std::string::npos) << out;
  }
}

}  // namespace
