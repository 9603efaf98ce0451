// Move text from a GUI or a person, checked against the legal moves of a position.
#pragma once

#include "board/position.h"
#include "core/types.h"
#include "movegen/movelist.h"

// The move of the generated legal list that wanted is, or NO_MOVE. A move read from text
// carries no en-passant marker of its own, so a double push also matches without it.
Move FindLegalMove(const MoveList* legal, Move wanted);
// The legal move of pos that text names, or NO_MOVE; area is the entry room of the list it
// generates (never a running search's).
Move LegalMoveFromText(const char* text, Position* pos, MoveEntry* area);
