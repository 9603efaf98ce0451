// The engine's static evaluation, from the side to move's point of view: the evaluation cache,
// else the tapered sum (eval/tapered.cpp).
#pragma once

#include <cstdint>

#include "eval/context.h"

struct Position;

int32_t Evaluate(const EvalContext& ctx);

// Endings where one side has nothing but its king and the other no pawns. A win for the
// other side sets *white_drive to White's bonus for driving the bare king to the edge (or,
// against bishop and knight, to a corner of the bishop's colour).
enum BareKing { NOT_BARE_KING, BARE_KING_DRAW, BARE_KING_WIN };
BareKing BareKingEnding(const Position* pos, int32_t* white_drive);
