// The engine's quiescence search over captures and queen promotions; all evasions when in
// check.
#pragma once

#include <cstdint>

#include "search/records.h"

struct Engine;

// Score of the position at ply (1 … 63) within (alpha, beta) from the side to move's view.
// e is the caller's static evaluation of this very position, or NO_EVAL.
int32_t Quiesce(int32_t alpha, int32_t beta, int ply, int32_t e, Engine* engine);
