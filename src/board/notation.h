// Coordinate move text, with castling in the notation selected by FEN_Version.
#pragma once

#include <cstdio>

#include "board/position.h"

inline constexpr int FEN_STANDARD = 0;
inline constexpr int FEN_XFEN = 1;
inline constexpr int FEN_CHESS960 = 2;
inline constexpr int FEN_ARENA = 3;

// text needs room for 6 characters.
void MoveToText(char* text, Move move, const Position* pos, int kind);
void PrintMove(FILE* stream, Move move, const Position* pos, int kind);
Move TextToMove(const char* text, const Position* pos);
