#include "eval/nnue_accumulator.h"

#include <cstring>

#include "board/position.h"
#include "core/bitops.h"
#include "core/check.h"
#include "eval/nnue_kernels.h"

// Every evaluation's sums compared with sums from scratch: the tests and tools search with it
// (threads and all), the release engine programs are built without it (CMakeLists.txt).
#ifndef ZARN_SLOW_CHECKS
#define ZARN_SLOW_CHECKS 1
#endif

namespace {

constexpr int STACK_MASK = ACCUMULATOR_STACK_SIZE - 1;

inline NnueRow Row(const Network& net, int view, uint8_t piece, int s) {
  return net.feature_weight[FeatureIndex(view, piece >> 3, piece & 7, s)];
}

// to = from with one move's changes, in both views.
void ApplyMove(const Accumulator& from, Accumulator* to, const DirtyPieces& d, const Network& net) {
  for (int view = 0; view < 2; ++view) {
    NnueRow added[2], removed[2];
    for (int i = 0; i < d.added_count; ++i) added[i] = Row(net, view, d.added_piece[i], d.added_square[i]);
    for (int i = 0; i < d.removed_count; ++i) removed[i] = Row(net, view, d.removed_piece[i], d.removed_square[i]);
    nnue_kernel::Update(from.values[view], to->values[view], added, d.added_count, removed, d.removed_count);
  }
}

}  // namespace

void ClearAccumulators(AccumulatorStack* stack) {
  for (Accumulator& a : stack->entries) {
    a.key = 0;
    a.generation = 0;
  }
}

void ComputeAccumulator(const Position* pos, const Network& net, Accumulator* out) {
  for (int view = 0; view < 2; ++view) {
    NnueRow rows[64];
    int count = 0;
    for (int c = 0; c < 2; ++c)
      for (int t = PAWN; t <= KING; ++t)
        for (Bitboard b = pos->pieces[c][t]; b;) rows[count++] = Row(net, view, DirtyPiece(c, t), PopFirstSquare(b));
    nnue_kernel::Refresh(net.feature_bias, rows, count, out->values[view]);
  }
}

const Accumulator& UpdateAccumulator(AccumulatorStack* stack, const Position* pos) {
  const Network& net = ActiveNetwork();
  const uint32_t generation = NetworkGeneration();
  Accumulator* entries = stack->entries;
  const int n = pos->halfmove_count;
  Accumulator* top = &entries[n & STACK_MASK];
  if (top->key == pos->poskey && top->generation == generation) return *top;

  // Back along the line while the changes to apply stay cheaper than adding up every piece.
  const int refresh_cost = CountSquares(pos->occupied);
  int cost = 0;
  int k = n;
  bool found = false;
  while (k > 0 && n - k < ACCUMULATOR_STACK_SIZE - 1) {
    const HistoryEntry& e = pos->history[k - 1];
    cost += e.dirty.added_count + e.dirty.removed_count;
    if (cost >= refresh_cost) break;
    --k;
    const Accumulator& a = entries[k & STACK_MASK];
    if (a.key == e.poskey && a.generation == generation) {
      found = true;
      break;
    }
  }

  if (!found) {
    ComputeAccumulator(pos, net, top);
  } else {
    // Every position on the way is stored: its other children start from it.
    for (int j = k; j < n; ++j) {
      Accumulator* next = &entries[(j + 1) & STACK_MASK];
      ApplyMove(entries[j & STACK_MASK], next, pos->history[j].dirty, net);
      next->key = j + 1 == n ? pos->poskey : pos->history[j + 1].poskey;
      next->generation = generation;
    }
  }
  top->key = pos->poskey;
  top->generation = generation;
  if constexpr (ZARN_SLOW_CHECKS) {
    Accumulator fresh;
    ComputeAccumulator(pos, net, &fresh);
    ZARN_CHECK(std::memcmp(fresh.values, top->values, sizeof fresh.values) == 0, "nnue_accumulator", "UpdateAccumulator");
  }
  return *top;
}
