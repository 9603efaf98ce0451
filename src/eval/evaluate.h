// Static evaluation from the side to move's point of view.
#pragma once

#include <cstdint>

#include "eval/context.h"

int32_t Evaluate(const EvalContext& ctx, int32_t alpha, int32_t beta);
