// What one evaluation reads and updates: the position, the two caches, the network's
// accumulators and the counters.
#pragma once

#include <cstdint>

struct Position;
struct EvalCache;
struct PawnCache;
struct AccumulatorStack;

struct EvalCounters {
  int64_t eval_calls;
  int64_t eval_cache_hits;
  int64_t pawn_eval_calls;
  int64_t pawn_cache_hits;
};

struct EvalContext {
  const Position* pos;
  EvalCache* eval_cache;
  PawnCache* pawn_cache;
  EvalCounters* counters;
  AccumulatorStack* accumulators;  // the network's sums along the search line
};
