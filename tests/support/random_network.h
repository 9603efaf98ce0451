// Networks with seeded random weights, for tests of the network's arithmetic: every input row
// and hidden unit non-zero, unlike the placeholder network's.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "eval/nnue_net.h"

// Feature weights and biases in [-feature_range, feature_range], output weights in
// [-out_range, out_range]. Small feature ranges keep the sums clear of 16-bit wrapping.
inline std::unique_ptr<Network> RandomNetwork(uint64_t seed, int feature_range = 40, int out_range = NNUE_SMALL_OUT_WEIGHT) {
  auto net = std::make_unique<Network>();
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> feature(-feature_range, feature_range);
  std::uniform_int_distribution<int> out(-out_range, out_range);
  for (auto& row : net->feature_weight)
    for (int16_t& w : row) w = static_cast<int16_t>(feature(rng));
  // Biases around the middle of the clip, so that many units are active.
  for (int16_t& b : net->feature_bias) b = static_cast<int16_t>(NNUE_QA / 2 + feature(rng));
  for (int16_t& w : net->out_weight) w = static_cast<int16_t>(out(rng));
  net->out_bias = static_cast<int32_t>(out(rng)) * NNUE_QA;
  NoteWeightRange(net.get());
  return net;
}
