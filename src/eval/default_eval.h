// The default engine's static evaluation, from the side to move's point of view.
#pragma once

#include <cstdint>

#include "eval/context.h"

// The one switch between the two evaluations of the default engine: the network (true) or
// the tapered hand-written one with tuned weights (false).
inline constexpr bool NETWORK_EVALUATION = true;

int32_t EvaluateDefault(const EvalContext& ctx);
// The tapered evaluation through the evaluation cache.
int32_t EvaluateTaperedCached(const EvalContext& ctx);
