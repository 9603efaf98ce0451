#include "../../tools/tuner.h"

#include <gtest/gtest.h>

#include <random>

#include "board/fen.h"
#include "eval/tuned_weights.h"
#include "search/engine.h"
#include "support/init.h"

namespace {

// A synthetic data set whose results are the sigmoid of known weights: the fit has to find
// those weights again, and K for them.
struct Synthetic {
  tuner::DataSet set;
  tuner::Weights truth;
  double k = 1.3;
};

Synthetic MakeSynthetic() {
  Synthetic s;
  s.truth.mg = {100, -30, 5, 60, 0, -15};
  s.truth.eg = {120, 10, -40, 60, 25, -15};
  s.truth.danger = {30, 12};
  s.set.pair_count = 6;
  s.set.danger_count = 2;
  std::mt19937 rng(7);
  for (int n = 0; n < 1500; ++n) {
    std::vector<tuner::Term> terms;
    for (uint16_t i = 0; i < 6; ++i) {
      const int count = static_cast<int>(rng() % 7) - 3;
      if (count) terms.push_back({i, static_cast<int16_t>(count)});
    }
    std::vector<tuner::DangerTerm> danger;
    if (rng() % 2) {
      const uint8_t side = static_cast<uint8_t>(rng() % 2);
      danger.push_back({side, 0, static_cast<int16_t>(1 + rng() % 4)});
      danger.push_back({side, 1, static_cast<int16_t>(rng() % 6)});
    }
    const int phase = static_cast<int>(rng() % (PHASE_MAX + 1));
    const int scale = rng() % 8 == 0 ? 32 : SCALE_NORMAL;
    s.set.Add(terms, danger, phase, scale, SCALE_NORMAL, 0.0f);
    tuner::Entry& e = s.set.entries.back();
    e.result = static_cast<float>(tuner::Sigmoid(s.k, tuner::Score(s.set, e, s.truth, nullptr)));
  }
  return s;
}

TEST(Tuner, RecoversKnownWeights) {
  Synthetic s = MakeSynthetic();
  EXPECT_NEAR(tuner::FitK(s.set, s.truth, 2), s.k, 0.01);
  EXPECT_LT(tuner::Loss(s.set, s.truth, s.k, 2), 1e-12);

  // Start 20-40 away from every weight; the danger weights on the positive side, where
  // their gradient lives.
  tuner::Weights w = s.truth;
  for (size_t i = 0; i < w.mg.size(); ++i) {
    w.mg[i] += i % 2 ? 30 : -40;
    w.eg[i] += i % 2 ? -20 : 35;
  }
  w.danger = {10, 30};
  const double before = tuner::Loss(s.set, w, s.k, 2);
  tuner::AdamSettings adam;
  adam.epochs = 1500;
  adam.rate = 2.0;
  adam.final_rate_share = 0.02;
  tuner::Fit(s.set, &w, s.k, adam, 1, 0, [](int, double) {});
  EXPECT_LT(tuner::Loss(s.set, w, s.k, 2), before / 1000);
  for (size_t i = 0; i < w.mg.size(); ++i) {
    EXPECT_NEAR(w.mg[i], s.truth.mg[i], 1.0) << "mg " << i;
    EXPECT_NEAR(w.eg[i], s.truth.eg[i], 1.0) << "eg " << i;
  }
  for (size_t i = 0; i < w.danger.size(); ++i) EXPECT_NEAR(w.danger[i], s.truth.danger[i], 1.0) << "danger " << i;
}

// Weights marked fixed (by the engine table's index, king-danger units from KD_FIRST) keep
// their values while the rest fit around them.
TEST(Tuner, FixedWeightsStayPut) {
  Synthetic s = MakeSynthetic();
  tuner::Weights w = s.truth;
  for (size_t i = 0; i < w.mg.size(); ++i) w.mg[i] += 25;
  w.danger = {10, 30};
  const tuner::Weights start = w;
  tuner::AdamSettings adam;
  adam.epochs = 300;
  adam.fixed.assign(KD_FIRST + 2, false);
  adam.fixed[1] = true;
  adam.fixed[KD_FIRST] = true;
  const double before = tuner::Loss(s.set, w, s.k, 2);
  tuner::Fit(s.set, &w, s.k, adam, 1, 0, [](int, double) {});
  EXPECT_LT(tuner::Loss(s.set, w, s.k, 2), before / 2);
  EXPECT_EQ(w.mg[1], start.mg[1]);
  EXPECT_EQ(w.eg[1], start.eg[1]);
  EXPECT_EQ(w.danger[0], start.danger[0]);
  EXPECT_NE(w.mg[0], start.mg[0]);
  EXPECT_NE(w.danger[1], start.danger[1]);
}

// The tuner's model with the compiled weights scores real positions as the engine does, up
// to the engine's integer rounding.
TEST(Tuner, ModelMatchesTheEngine) {
  InitEngineTablesOnce();
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w - - 4 4",
      "6k1/5ppp/8/8/6Q1/7R/5PPP/6K1 w - - 0 1",
      "1rr3k1/5ppp/8/2q5/8/3R4/3RQPPP/6K1 b - - 0 1",
      "8/5k2/2b5/4p3/1B2P3/8/5K2/8 w - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "8/8/k7/8/8/8/6P1/6K1 w - - 0 1",
  };
  Engine* engine = CreateEngine();
  ResetEngine(engine);
  tuner::DataSet set;
  std::vector<int32_t> scores;
  for (const char* fen : fens) {
    ASSERT_EQ(ParseFen(&engine->pos, fen, &engine->fen_version), 1) << fen;
    EvalTrace trace;
    TraceTapered(&engine->pos, &trace);
    tuner::AddTrace(trace, 0.5f, &set);
    scores.push_back(trace.score);
  }
  const tuner::Weights w = tuner::WeightsFromTable(eval_weights);
  for (size_t i = 0; i < set.entries.size(); ++i)
    EXPECT_NEAR(tuner::Score(set, set.entries[i], w, nullptr), scores[i], 1.5) << fens[i];
}

}  // namespace
