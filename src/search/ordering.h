// Move scoring and selection.
#pragma once

#include "movegen/movelist.h"
#include "search/records.h"

void ScoreMoves(SearchPly* ply);
Move PickMove(MoveList* list);
