// The default engine's static evaluation, from the side to move's point of view: counts the call
// and asks eval/default_eval.h, which chooses the network or the tapered sum.
#pragma once

#include <cstdint>

#include "eval/context.h"

int32_t Evaluate(const EvalContext& ctx);
