// The network's score: what the trainer's float model gives within the rounding of the
// quantisation, the same for a position and its colour-flipped twin, and the same through the
// engine's search line as from scratch.
#include "eval/nnue_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/nnue_accumulator.h"
#include "search/engine.h"
#include "support/fen_transforms.h"
#include "support/init.h"
#include "support/random_network.h"

namespace {

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/6Q1/7R/5PPP/6K1 b - - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "1n2k3/P6P/8/8/8/8/p6p/4K1N1 b - - 0 1",
};

class NetworkEvalTest : public testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine = CreateEngine();
    ResetEngine(engine);
    AllocateTables(engine);
  }
  void TearDown() override {
    FreeTables(engine);
    std::string error;
    ASSERT_TRUE(LoadNetwork("<default>", &error)) << error;
  }

  void Set(const std::string& fen) {
    int version = 0;
    ASSERT_EQ(ParseFen(&engine->pos, fen.c_str(), &version), 1) << fen;
  }
  int32_t Score(const std::string& fen) {
    Set(fen);
    return EvaluateNetwork(EvalContextOf(engine));
  }

  Engine* engine = nullptr;
};

// The float model: clamp(acc / QA, 0, 1)^2 times the output weights / QB, plus the bias, times
// SCALE. The integer path truncates twice; beyond that it may not differ.
TEST_F(NetworkEvalTest, IntegerScoreIsTheFloatModelsWithinTheRounding) {
  for (uint64_t seed : {11, 12, 13}) {
    InstallNetwork(*RandomNetwork(seed), "random");
    const Network& net = ActiveNetwork();
    for (const char* fen : kPositions) {
      SCOPED_TRACE(fen);
      Set(fen);
      Accumulator acc;
      ComputeAccumulator(&engine->pos, net, &acc);
      const int stm = engine->pos.side_to_move;
      double out = static_cast<double>(net.out_bias) / (NNUE_QA * NNUE_QB);
      for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < NNUE_HIDDEN; ++i) {
          const double x = std::fmin(std::fmax(acc.values[half == 0 ? stm : stm ^ 1][i] / double(NNUE_QA), 0.0), 1.0);
          out += x * x * net.out_weight[half * NNUE_HIDDEN + i] / NNUE_QB;
        }
      }
      const double expected = out * NNUE_SCALE;
      ASSERT_LT(std::fabs(expected), NETWORK_SCORE_LIMIT);
      EXPECT_NEAR(NetworkScore(acc, stm, net), expected, 1.05);
    }
  }
}

// Each view sees its own pieces as the first six planes with its first rank at the bottom: the
// colour-flipped position (ranks mirrored, colours and side to move swapped) is the same
// position for the side to move, whatever the weights.
TEST_F(NetworkEvalTest, ColourFlippedPositionsScoreTheSameForTheSideToMove) {
  for (uint64_t seed : {21, 22}) {
    InstallNetwork(*RandomNetwork(seed), "random");
    for (const char* fen : kPositions) {
      SCOPED_TRACE(fen);
      const int32_t score = Score(fen);
      EXPECT_EQ(Score(FlipFen(fen)), score) << FlipFen(fen);
    }
  }
  // The views are not interchangeable: with the side to move changed alone, the score changes.
  EXPECT_NE(Score("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"),
            Score("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4"));
}

// The embedded network is the default engine's evaluation, bare-king endings aside.
TEST_F(NetworkEvalTest, DefaultEngineEvaluatesWithTheNetwork) {
  for (const char* fen : kPositions) {
    SCOPED_TRACE(fen);
    Set(fen);
    Accumulator acc;
    ComputeAccumulator(&engine->pos, ActiveNetwork(), &acc);
    EXPECT_EQ(Evaluate(engine), NetworkScore(acc, engine->pos.side_to_move, ActiveNetwork()));
  }
  // A queen up is a lot, for either side to move.
  EXPECT_GT(Score("4k3/p7/8/8/8/8/P7/3QK3 w - - 0 1"), 500);
  EXPECT_LT(Score("4k3/p7/8/8/8/8/P7/3QK3 b - - 0 1"), -500);
}

}  // namespace
