// Static exchange evaluation.
#pragma once

#include "board/position.h"

int32_t SEE(Move m, const Position* pos);
Bitboard XraySliders(const Position* pos, int colour, int s, int line);
