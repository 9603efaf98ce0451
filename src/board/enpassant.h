// Whether a double push by the side to move, skipping square s, opens a legal en-passant capture.
#pragma once

#include "board/position.h"

bool IsEnPassantPossible(const Position* pos, int s);
