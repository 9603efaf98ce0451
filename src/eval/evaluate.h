// The default engine's static evaluation, from the side to move's point of view: counts the call
// and asks the network (eval/nnue_eval.h).
#pragma once

#include <cstdint>

#include "eval/context.h"

int32_t Evaluate(const EvalContext& ctx);
