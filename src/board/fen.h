// FEN input with standard, X-FEN and Chess960 castling fields.
#pragma once

#include "board/position.h"

// Parses text into pos. Returns 1 on success; on any rejection returns 0 and pos is unchanged.
// fen_version is set to 2 when the castling field names rook files by letter.
int ParseFen(Position* pos, const char* text, int* fen_version);
int ParseFenVersion(const char* text);
