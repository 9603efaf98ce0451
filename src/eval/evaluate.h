// The default engine's static evaluation, from the side to move's point of view
// (eval/default_eval.h chooses the network or the tapered sum).
#pragma once

#include <cstdint>

#include "eval/context.h"

int32_t Evaluate(const EvalContext& ctx);
