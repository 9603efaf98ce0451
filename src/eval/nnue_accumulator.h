// The network's first layer for both views of a position, kept per position of the search
// line and brought up to date lazily: an evaluation starts from the nearest position before it
// whose sums are known and applies what each move since changed (the board's dirty pieces).
// The search never calls in here; the stack is the evaluation's and reads the position alone.
#pragma once

#include <cstdint>

#include "eval/nnue_net.h"

struct Position;

struct alignas(64) Accumulator {
  int16_t values[2][NNUE_HIDDEN];  // [view]: White's, Black's
  // What the sums are of: the key of the position and the network's generation (0: nothing).
  uint64_t key;
  uint32_t generation;
};

// A ring of the positions of the line, indexed by the position's move count. An entry is used
// only when its key and generation match, so a new root, a copied position or another network
// needs no call: stale entries simply miss.
inline constexpr int ACCUMULATOR_STACK_SIZE = 128;
static_assert((ACCUMULATOR_STACK_SIZE & (ACCUMULATOR_STACK_SIZE - 1)) == 0);

struct AccumulatorStack {
  Accumulator entries[ACCUMULATOR_STACK_SIZE];
};

// Forgets every entry.
void ClearAccumulators(AccumulatorStack* stack);
// The sums of pos, from an earlier entry of the line plus the moves since when that is
// cheaper than adding up every piece, else from scratch; stored for the positions after it.
// Reads the active network.
const Accumulator& UpdateAccumulator(AccumulatorStack* stack, const Position* pos);
// Both views of pos from its pieces alone.
void ComputeAccumulator(const Position* pos, const Network& net, Accumulator* out);

// The input of a piece of colour c and type t (1..6) on square s, as the given view sees it.
inline int FeatureIndex(int view, int c, int t, int s) {
  return ((c != view) * 6 + t - 1) * 64 + (view == 0 ? s : s ^ 56);
}
