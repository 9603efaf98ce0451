// Move lists over a caller-supplied entry area, and the two generation drivers.
#pragma once

#include "board/position.h"
#include "core/types.h"

inline constexpr int32_t NO_SCORE = static_cast<int32_t>(0x80000000u);
// Upper bound on the legal moves of any position the FEN reader accepts
// (15 queens and a king give well under this), so per-ply areas never overflow.
inline constexpr int MAX_MOVES = 512;

struct MoveEntry {
  Move move;
  int32_t score;
};

struct MoveList {
  MoveEntry* begin;
  MoveEntry* end;
  MoveEntry* cursor;
  int32_t count;
  int32_t picked;
  int32_t sort_limit;
  Move hash_move;
  Bitboard pinned;
  Position* pos;
};

void InitMoveList(MoveList* list, MoveEntry* entries, Position* pos);
void GenerateLegalMoves(MoveList* list);
void GenerateQuiescenceMoves(MoveList* list);
// Generates the legal moves of the list's position into it and tells whether m is one of
// them: a move from elsewhere (the transposition table, which other threads write too) is
// checked so before it is used. False for the null move, with nothing generated.
bool IsLegalMove(MoveList* list, Move m);
