// FEN output and the debug board diagram.
#pragma once

#include <cstdio>

#include "board/position.h"

inline constexpr int FEN_BUFFER_SIZE = 128;

// text needs FEN_BUFFER_SIZE characters. Returns the characters written including the terminator.
int WriteFen(const Position* pos, char* text);
void PrintBoard(FILE* stream, const Position* pos);
