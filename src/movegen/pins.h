// Pins, discovered lines to the king, and interposers.
#pragma once

#include "board/position.h"

Bitboard CalculatePinnedPieces(int colour, int king_square, const Position* pos);
bool ExposesKing(int colour, int square, const Position* pos);
Bitboard CalculateInterposers(int colour, int square, const Position* pos);
