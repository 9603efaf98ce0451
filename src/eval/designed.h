// The evaluation as designed, frozen with the reference engine (search/reference/): material
// and piece squares plus a hand-tuned sum of pawn, piece and king terms, with a lazy exit on
// material alone outside the window. From the side to move's point of view.
#pragma once

#include <cstdint>

#include "eval/context.h"

int32_t EvaluateDesigned(const EvalContext& ctx, int32_t alpha, int32_t beta);
