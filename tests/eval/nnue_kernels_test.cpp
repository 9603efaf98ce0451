// Every compiled vector path gives the scalar path's numbers: the release build runs the widest,
// PORTABLE=1 builds the scalar one alone.
#include "eval/nnue_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "support/random_network.h"

namespace {

struct alignas(64) Values {
  int16_t v[NNUE_HIDDEN];
};

// Values across the whole 16-bit range, around the clip's ends and inside it.
void Fill(std::mt19937_64& rng, int16_t* out) {
  for (int i = 0; i < NNUE_HIDDEN; ++i) {
    switch (rng() % 4) {
      case 0: out[i] = static_cast<int16_t>(rng()); break;
      case 1: out[i] = static_cast<int16_t>(static_cast<int>(rng() % 9) - 4); break;
      case 2: out[i] = static_cast<int16_t>(NNUE_QA - 4 + static_cast<int>(rng() % 9)); break;
      default: out[i] = static_cast<int16_t>(rng() % (NNUE_QA + 1)); break;
    }
  }
}

template <class Path>
void ExpectSameAsScalar(const char* name) {
  SCOPED_TRACE(name);
  std::mt19937_64 rng(735);
  for (int trial = 0; trial < 200; ++trial) {
    Values us, them, in, rows[4], scalar_out, vector_out;
    alignas(64) int16_t weights[2 * NNUE_HIDDEN];
    Fill(rng, us.v);
    Fill(rng, them.v);
    Fill(rng, in.v);
    for (Values& r : rows) Fill(rng, r.v);
    for (int16_t& w : weights)
      w = static_cast<int16_t>(static_cast<int>(rng() % (2 * NNUE_SMALL_OUT_WEIGHT + 1)) - NNUE_SMALL_OUT_WEIGHT);
    // The extremes the 16-bit product must survive.
    us.v[0] = NNUE_QA;
    weights[0] = NNUE_SMALL_OUT_WEIGHT;
    weights[1] = -NNUE_SMALL_OUT_WEIGHT;
    EXPECT_EQ(Path::Output(us.v, them.v, weights), nnue_scalar::Output(us.v, them.v, weights));
    EXPECT_EQ(Path::OutputWide(us.v, them.v, weights), nnue_scalar::Output(us.v, them.v, weights));
    // Any 16-bit weights through the wide path, the extremes included.
    for (int16_t& w : weights) w = static_cast<int16_t>(rng());
    weights[0] = -32768;
    weights[1] = 32767;
    EXPECT_EQ(Path::OutputWide(us.v, them.v, weights), nnue_scalar::Output(us.v, them.v, weights));

    const NnueRow row_ptrs[4] = {rows[0].v, rows[1].v, rows[2].v, rows[3].v};
    const int added = static_cast<int>(rng() % 3), removed = static_cast<int>(rng() % 3);
    nnue_scalar::Update(in.v, scalar_out.v, row_ptrs, added, row_ptrs + 2, removed);
    Path::Update(in.v, vector_out.v, row_ptrs, added, row_ptrs + 2, removed);
    EXPECT_EQ(std::memcmp(scalar_out.v, vector_out.v, sizeof scalar_out.v), 0) << "update " << added << " " << removed;
    nnue_scalar::Refresh(in.v, row_ptrs, 4, scalar_out.v);
    Path::Refresh(in.v, row_ptrs, 4, vector_out.v);
    EXPECT_EQ(std::memcmp(scalar_out.v, vector_out.v, sizeof scalar_out.v), 0) << "refresh";
  }
}

TEST(NnueKernels, VectorPathsGiveTheScalarNumbers) {
  int paths = 0;
#if defined(__AVX2__)
  ExpectSameAsScalar<NnueAvx2Path>("AVX2");
  ++paths;
#endif
#if defined(__AVX512BW__)
  ExpectSameAsScalar<NnueAvx512Path>("AVX-512");
  ++paths;
#endif
  if (paths == 0) GTEST_SKIP() << "no vector path in this build";
}

// The saturated extreme: every unit at the clip with the largest weight of one sign.
TEST(NnueKernels, OutputHoldsTheLargestSumWithoutOverflow) {
  Values full;
  alignas(64) int16_t weights[2 * NNUE_HIDDEN];
  for (int16_t& v : full.v) v = NNUE_QA;
  for (int16_t& w : weights) w = NNUE_SMALL_OUT_WEIGHT;
  const int64_t expected = int64_t{2} * NNUE_HIDDEN * NNUE_QA * NNUE_QA * NNUE_SMALL_OUT_WEIGHT;
  EXPECT_EQ(nnue_scalar::Output(full.v, full.v, weights), expected);
  Network net{};
  std::memcpy(net.out_weight, weights, sizeof weights);
  NoteWeightRange(&net);
  EXPECT_EQ(nnue_kernel::Output(full.v, full.v, net), expected);
}

// A network with output weights beyond the 16-bit product's bound is evaluated exactly too:
// the engine's choice of path follows the weights.
TEST(NnueKernels, LargeOutputWeightsTakeTheExactPath) {
  auto net = RandomNetwork(7, 40, 3000);
  ASSERT_FALSE(net->small_out_weights);
  std::mt19937_64 rng(8);
  Values us, them;
  Fill(rng, us.v);
  Fill(rng, them.v);
  EXPECT_EQ(nnue_kernel::Output(us.v, them.v, *net), nnue_scalar::Output(us.v, them.v, net->out_weight));
}

}  // namespace
