// Static exchange evaluation.
#pragma once

#include "board/position.h"

// Material balance, for the side to move, of the capture sequence that m starts on its
// destination square, both sides free to stop. m is not yet made; the board is not changed.
int32_t SEE(Move m, const Position* pos);
// Sliders of colour that attack s along either line of the class of line kind `line`
// (rank/file or the two diagonals), over the full occupancy; empty for LINE_NONE.
Bitboard XraySliders(const Position* pos, int colour, int s, int line);
