// The reference engine: the search as designed, frozen beside the engine. Its node searches,
// quiescence search and root iteration are its own; it shares the board, the move lists, the
// tables, the exchange evaluator and the move ordering with the engine, and evaluates with
// the designed evaluation (eval/designed.cpp). Its bench signature never changes.
#pragma once

#include <cstdint>

struct Engine;

namespace reference {

int32_t SearchPV(int32_t alpha, int32_t beta, int ply, int depth, Engine* engine);
int32_t SearchZW(int32_t beta, int ply, int depth, Engine* engine);
// Score of the position at ply (1 … 63) within (alpha, beta) from the side to move's view.
// e is the caller's static evaluation of this very position, or NO_EVAL.
int32_t Quiesce(int32_t alpha, int32_t beta, int ply, int32_t e, Engine* engine);
// One iteration over the root moves at depth d (1 … 63) with the full window, as the
// engine's RootIteration without a window: 1 when the mate target of go was met.
int RootIteration(Engine* engine, int d);

}  // namespace reference
