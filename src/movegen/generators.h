// The four generators behind the drivers; each appends legal moves at list->end.
#pragma once

#include "movegen/movelist.h"

void GenerateCaptures(MoveList* list);
void GenerateQuietMoves(MoveList* list);
void GeneratePawnPushes(MoveList* list);
void GenerateKingQuietMoves(MoveList* list);
void GenerateEvasions(MoveList* list);
