#include "eval/endgame.h"
#include "eval/designed.h"

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "eval/evalcache.h"
#include "search/engine.h"
#include "support/fen_transforms.h"
#include "support/init.h"

namespace {

constexpr int32_t WIDE = 30000;

class EvaluateTest : public testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine = CreateEngine();
    ResetEngine(engine);
    AllocateTables(engine);
  }
  void TearDown() override { FreeTables(engine); }

  void Set(const std::string& fen) {
    int fen_version = 0;
    ASSERT_EQ(ParseFen(&engine->pos, fen.c_str(), &fen_version), 1) << fen;
  }
  int32_t Eval(const std::string& fen, int32_t alpha = -WIDE, int32_t beta = WIDE) {
    Set(fen);
    return EvaluateDesigned(engine, alpha, beta);
  }
  // White's material and piece-square lead in the position set last.
  int32_t Base() const {
    const Position& p = engine->pos;
    return p.material[WHITE] - p.material[BLACK] + p.posq[WHITE] - p.posq[BLACK];
  }
  int32_t ForWhite(int32_t score) const { return engine->pos.side_to_move == WHITE ? score : -score; }

  Engine* engine = nullptr;
};

TEST(FlipFen, MirrorsBoardColoursAndSide) {
  EXPECT_EQ(FlipFen("r3k2r/8/8/8/4P3/8/8/R3K1NR w KQq e3 3 9"), "r3k1nr/8/8/4p3/8/8/8/R3K2R b Qkq e6 3 9");
}

// Bare-king endings score material and the drive of the bare king only: no piece-square sums.
TEST_F(EvaluateTest, BareKingEndings) {
  struct Case {
    const char* fen;
    int32_t white_score;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0},
      {"1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      // Rook: 16 per step of the bare king from the centre.
      {"8/8/8/8/8/8/8/k3K2R w - - 0 1", 520 + 16 * 6},
      {"8/8/8/8/8/8/8/k3K2R b - - 0 1", 520 + 16 * 6},
      {"8/8/8/3k4/8/8/8/4K2R w - - 0 1", 520},
      {"3qk3/8/8/7K/8/8/8/8 w - - 0 1", -950 - 16 * 3},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 630 + 16 * 3},
      // Bishop and knight, light-squared bishop: the light corners h1 and a8 score best.
      {"8/8/8/4N3/8/4K3/8/5B1k w - - 0 1", 625 + 4 * 6 + 16 * 7},
      {"k7/8/8/4N3/8/4K3/8/5B2 w - - 0 1", 625 + 4 * 6 + 16 * 7},
      {"8/8/8/4N3/8/4K3/8/k4B2 w - - 0 1", 625 + 4 * 6},
      {"7k/8/8/4N3/8/4K3/8/5B2 w - - 0 1", 625 + 4 * 6},
      {"8/8/8/3kN3/8/4K3/8/5B2 w - - 0 1", 625 + 16 * 1},
      // Dark-squared bishop: a1 and h8.
      {"8/8/8/4N3/8/4K3/8/k1B5 w - - 0 1", 625 + 4 * 6 + 16 * 7},
      {"8/8/8/4N3/8/4K3/8/2B4k w - - 0 1", 625 + 4 * 6},
      // Black's bishop and knight against White's bare king.
      {"2b5/8/8/8/4n3/4k3/8/7K w - - 0 1", -(625 + 4 * 6 + 16 * 7)},
      {"2b4K/8/8/8/4n3/4k3/8/8 w - - 0 1", -(625 + 4 * 6)},
      {"2b5/8/8/8/4n3/4k3/8/K7 b - - 0 1", -(625 + 4 * 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const int32_t score = Eval(c.fen);
    EXPECT_EQ(ForWhite(score), c.white_score);
  }
}

TEST_F(EvaluateTest, BareKingDrawIsStoredInTheCache) {
  EXPECT_EQ(Eval("4k3/8/8/8/8/8/8/4K3 b - - 0 1"), 0);
  int32_t cached = 99;
  EXPECT_EQ(EvalCacheQuery(&engine->eval_cache, &engine->pos, &cached), 1);
  EXPECT_EQ(cached, 0);
}

// Each position is chosen so that a few terms decide it; terms is White's score beyond
// material and piece-square sums, worked out by hand in the comment.
TEST_F(EvaluateTest, HandComputedTerms) {
  struct Case {
    const char* fen;
    int32_t terms;
  };
  const Case cases[] = {
      // Rook behind a passed pawn: directly behind counts (e2 passed +10, rook +10) ...
      {"4k3/8/8/8/8/8/4P3/4RK2 w - - 0 1", 10 + 10},
      // ... through empty squares it does not (e4 passed +30) ...
      {"4k3/8/8/8/4P3/8/8/4RK2 w - - 0 1", 30},
      // ... nor with a gap after a piece (knight e2, e3 empty) ...
      {"4k3/8/8/8/4P3/8/4N3/4RK2 w - - 0 1", 30},
      // ... but through a chain of pieces (knight e2, bishop e3): +10, and the bishop sees 11 squares.
      {"4k3/8/8/8/4P3/4B3/4N3/4R2K w - - 0 1", 30 + 10 + 2 * 11},
      // A White rook north of a Black passed pawn: half-open file +8, e7 passed -10, rook
      // behind it +10, and the weak-pawn rook term of the southward fill +10.
      {"4R3/4p2k/8/8/8/8/8/K7 w - - 0 1", 8 - 10 + 10 + 10},
      // The colour-flipped position: rook -8, e2 passed +10, Black rook behind it -10.
      {"k7/8/8/8/8/8/4P2K/4r3 b - - 0 1", -8 + 10 - 10},
      // Passed pawn blockaded (-10) by a rook in front of the weak pawn (-10) on a half-open file (-8).
      {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", 40},
      {"8/8/3k4/3P4/8/8/8/4K3 w - - 0 1", 40 - 10},
      {"8/8/3r4/3P4/8/8/8/K6k w - - 0 1", 40 - 10 - 10 - 8},
      // Weak d4 on a file without Black pawns -15 (-30 with a Black piece in front); f6 passed -20.
      {"4k3/8/4pp2/8/3P4/8/8/4K3 w - - 0 1", -15 - 20},
      {"4k3/8/4pp2/3n4/3P4/8/8/4K3 w - - 0 1", -30 - 20},
      // Weak pawns of both sides cancel; rook h1 on an open file +16; king e1 between the rooks -2.
      {"4k3/4p3/8/8/8/8/3P4/3RK2R w - - 0 1", 16 - 15 + 15 - 2},
      // Bishop pair +10 and 11 + 11 squares of mobility.
      {"4k3/8/7n/8/8/3BB3/8/4K3 w - - 0 1", 10 + 2 * 22},
      // Rook against minor pieces, in a pawnless position whose rooks see open files (+16 / -16).
      {"4k3/8/2n5/8/8/8/3R4/4K3 w - - 0 1", 16 + 100},
      {"4k3/8/2n2n2/8/8/8/3R4/4K3 w - - 0 1", 16 - 50},
      {"4k3/8/8/3r4/8/2N2N2/8/4K3 w - - 0 1", -16 + 50},
      {"4k3/8/8/3r4/8/2N5/8/4K3 w - - 0 1", -16},
      // Undeveloped bishop -10 (it has no square either); king between the rooks on rank 1 -2 x 2.
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/R1B1K2R w - - 0 1", -10 - 2 * 2},
      // Black: undeveloped knight +10; knight and king between the rooks on rank 8 +2 x 2.
      {"rn2k2r/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 10 + 2 * 2},
      // A queen between the rooks does not count (-2 for the king); the queen and rooks switch on
      // Black's king safety: e7, d7, f7 pawns -40, no open file +10, e8 placement -8, none half-open +5.
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w - - 0 1", -2 - 40 + 10 - 8 + 5},
      // White's king safety against queen and rook: f2 g2 h2 +40, no open file -10, g1 +24,
      // three half-open files -40; rook a8 on an open file -16; three passed pawns +30.
      {"r2qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 40 - 10 + 24 - 40 - 16 + 30},
      // Without the queen, or without the rook, there is no king-safety term.
      {"r3k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", -16 + 30},
      {"3qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 30},
      // A king on its last rank has no square in front: the zone is empty, so +5 - 10 + 0 - 5;
      // the rook on an open file 16, the h-pawn passed on its second rank 10 (the pawn keeps it
      // from being a bare-king ending).
      {"4K3/8/8/8/8/8/7P/r2qk3 w - - 0 1", 5 - 10 - 5 - 16 + 10},
      {"R2QK3/7p/8/8/8/8/8/4k3 b - - 0 1", -5 + 10 + 5 + 16 - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const int32_t score = Eval(c.fen);
    EXPECT_EQ(ForWhite(score), Base() + c.terms);
  }
}

TEST_F(EvaluateTest, StartPositionScoresZero) {
  EXPECT_EQ(Eval("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
  EXPECT_EQ(Eval("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0);
}

// Every term but two is mirrored between the colours, so the flipped position scores the
// same for its side to move. The positions avoid the two deliberate asymmetries (tested below).
TEST_F(EvaluateTest, ColourFlipScoresTheSame) {
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
      "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 99 50",
      "2r3k1/pp3ppp/8/3p4/3P4/8/PP3PPP/2R3K1 w - - 0 1",
      "6k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1",
      "r2q1rk1/ppp2ppp/2n5/3p4/3P4/2N5/PPP2PPP/R2Q1RK1 w - - 0 1",
      "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
      "8/8/8/4N3/8/4K3/8/5B1k w - - 0 1",
      "3r2k1/p4ppp/1p6/2q5/8/1P3Q2/P4PPP/3R2K1 b - - 0 1",
      "8/pp3kpp/8/3N4/8/8/PP1n1KPP/8 w - - 0 1",
      "4k3/8/8/3r4/8/2N2N2/8/4K3 w - - 0 1",
      "4k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w - - 0 1",
      "4K3/8/8/8/8/8/7P/r2qk3 w - - 0 1",
  };
  for (const char* fen : fens) {
    const std::string flipped = FlipFen(fen);
    SCOPED_TRACE(std::string(fen) + "  /  " + flipped);
    const int32_t score = Eval(fen);
    EXPECT_EQ(Eval(flipped), score);
  }
}

// Two terms are deliberately one-sided: the weak-pawn rook terms both use the southward
// fill, and the rook-against-one-minor bonus exists for White only.
TEST_F(EvaluateTest, DeliberateAsymmetries) {
  struct Case {
    const char* fen;
    int32_t difference;  // score minus the flipped position's score
  };
  const Case cases[] = {
      // White rook north of a weak Black pawn counts +10; the mirrored Black rook south of a White pawn does not.
      {"4R3/4p2k/8/8/8/8/8/K7 w - - 0 1", 10},
      // Black rook north of a weak White pawn counts -10; the mirrored White rook south of a Black pawn does not.
      {"8/8/3r4/3P4/8/8/8/K6k w - - 0 1", -10},
      // One more rook against one more minor piece: +100 for White, nothing for Black.
      {"4k3/8/2n5/8/8/8/3R4/4K3 w - - 0 1", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const int32_t score = Eval(c.fen);
    EXPECT_EQ(score - Eval(FlipFen(c.fen)), c.difference);
  }
}

TEST_F(EvaluateTest, LazyExitReturnsMaterialOutsideTheWindow) {
  const SearchStats& stats = engine->state.stats;
  const char* fen = "4k3/p7/8/8/8/8/8/3RK3 w - - 0 1";  // White is 420 up
  EXPECT_EQ(Eval(fen, 800, 801), 420);                   // 420 + 315 below alpha
  EXPECT_EQ(Eval(fen, -200, 100), 420);                  // 420 - 315 above beta
  EXPECT_EQ(stats.eval_calls, 2);
  EXPECT_EQ(stats.pawn_eval_calls, 0);
  int32_t cached = 0;
  EXPECT_EQ(EvalCacheQuery(&engine->eval_cache, &engine->pos, &cached), 0);  // nothing stored

  const int32_t full = Eval(fen, 100, 110);  // within the margin: evaluated in full
  EXPECT_EQ(full, Base() + 16 - 10);         // rook on an open file, a7 passed
  EXPECT_EQ(stats.pawn_eval_calls, 1);
  EXPECT_EQ(stats.eval_cache_hits, 0);

  // Black to move: the material from Black's side.
  EXPECT_EQ(Eval("4k3/p7/8/8/8/8/8/3RK3 b - - 0 1", 0, 1), -420);
}

TEST_F(EvaluateTest, WideWindowNeverTakesTheLazyExit) {
  const char* fen = "4k3/p7/8/8/8/8/8/RQ2K3 w - - 0 1";  // 1370 up
  const int32_t wide = Eval(fen, -WIDE, WIDE);
  EXPECT_EQ(engine->state.stats.pawn_eval_calls, 1);
  // Rook on the half-open a-file +8, a7 passed -10; Black's king safety against queen and rook:
  // no pawn in the zone -5, three open files +80, e8 placement -8, none half-open +5.
  EXPECT_EQ(wide, Base() + 8 - 10 - 5 + 80 - 8 + 5);
}

TEST_F(EvaluateTest, SecondEvaluationIsACacheHit) {
  const SearchStats& stats = engine->state.stats;
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4";
  const int32_t first = Eval(fen);
  EXPECT_EQ(stats.eval_cache_hits, 0);
  const int32_t second = Eval(fen);
  EXPECT_EQ(second, first);
  EXPECT_EQ(stats.eval_calls, 2);
  EXPECT_EQ(stats.eval_cache_hits, 1);
  EXPECT_EQ(stats.pawn_eval_calls, 1);
}

TEST_F(EvaluateTest, BlackToMoveGetsTheNegation) {
  const char* boards[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
      "8/8/8/4N3/8/4K3/8/5B1k",
      "4k3/8/2n5/8/8/8/3R4/4K3",
      "4k3/p7/8/8/8/8/8/R3K3",
  };
  for (const char* board : boards) {
    SCOPED_TRACE(board);
    const std::string fen = board;
    const int32_t white = Eval(fen + " w - - 0 1");
    const int32_t black = Eval(fen + " b - - 0 1");
    EXPECT_EQ(black, -white);
    EXPECT_EQ(Eval(fen + " b - - 0 1"), -white);  // from the cache
    EXPECT_EQ(Eval(fen + " b - - 0 1", 5000, 5001), -Eval(fen + " w - - 0 1", -5001, -5000));  // lazy
  }
}

TEST_F(EvaluateTest, WithoutCachesTheScoreIsTheSame) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  const int32_t with_caches = Eval(fen);
  EvalCacheFree(&engine->eval_cache);
  PawnCacheFree(&engine->pawn_cache);
  EXPECT_EQ(Eval(fen), with_caches);
  EXPECT_EQ(Eval(fen), with_caches);
  EXPECT_EQ(engine->state.stats.eval_cache_hits, 0);
  EXPECT_EQ(engine->state.stats.pawn_cache_hits, 0);
}

}  // namespace
