// The four generators behind the drivers; each appends legal moves at list->end.
#pragma once

#include "movegen/movelist.h"

void GenerateCaptures(MoveList* list);
void GenerateQuietMoves(MoveList* list);
// GenerateCaptures then GenerateQuietMoves, the same moves in the same order, with each
// piece's reach computed once: the list of a side that is not in check.
void GenerateCapturesAndQuietMoves(MoveList* list);
void GeneratePawnPushes(MoveList* list);
void GenerateKingQuietMoves(MoveList* list);
void GenerateEvasions(MoveList* list);
