/*
 * Counts each evaluation, bare-king endings included, then returns EvaluateNetwork's score
 * unchanged.
 */
#include "eval/evaluate.h"

#include "eval/nnue_eval.h"

int32_t Evaluate(const EvalContext& ctx) {
  ++ctx.counters->eval_calls;
  return EvaluateNetwork(ctx);
}
