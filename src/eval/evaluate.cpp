#include "eval/evaluate.h"

#include "eval/default_eval.h"

int32_t Evaluate(const EvalContext& ctx) {
  ++ctx.counters->eval_calls;
  return EvaluateDefault(ctx);
}
