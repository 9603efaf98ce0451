// Quiescence search over captures and queen promotions; all evasions when in check.
#pragma once

#include <cstdint>

struct Engine;

inline constexpr int32_t NO_EVAL = static_cast<int32_t>(0x80000000u);

// Score of the position at ply (1 … 63) within (alpha, beta) from the side to move's view.
// e is the caller's static evaluation of this very position, or NO_EVAL.
int32_t Quiesce(int32_t alpha, int32_t beta, int ply, int32_t e, Engine* engine);
