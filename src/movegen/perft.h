// Perft: the leaf count of the legal move tree, the move generator's main check.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "movegen/movelist.h"

// Leaves of the tree of depth plies below pos. The lists of all plies share area, each
// beginning where its parent's ends, as in the search, so area needs depth * MAX_MOVES
// entries. The last ply is counted from the generated list unless make_all is set, which
// makes and unmakes every leaf move too.
uint64_t Perft(Position* pos, MoveEntry* area, int depth, bool make_all = false);
