#include "eval/default_eval.h"

#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/nnue_eval.h"
#include "eval/tapered.h"

int32_t EvaluateDefault(const EvalContext& ctx) {
  if constexpr (NETWORK_EVALUATION)
    return EvaluateNetwork(ctx);
  else
    return EvaluateTaperedCached(ctx);
}

int32_t EvaluateTaperedCached(const EvalContext& ctx) {
  // The tapered evaluation has no lazy exit: the cache, then the full sum.
  const Position* pos = ctx.pos;
  int32_t cached;
  if (EvalCacheQuery(ctx.eval_cache, pos, &cached)) {
    ++ctx.counters->eval_cache_hits;
    return pos->side_to_move == WHITE ? cached : -cached;
  }
  return EvaluateTaperedAndStore(ctx);
}
