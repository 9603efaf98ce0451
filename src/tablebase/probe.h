// Probing a position: its win/draw/loss value and its distance to the next capture or pawn
// move, with the captures and en-passant captures the tables leave to the prober resolved.
#pragma once

#include "board/position.h"
#include "tablebase/material.h"
#include "tablebase/tables.h"

// History entries a probe may use below the position (captures, then for DTZ a pawn move or a
// ply of search and their captures); a probe with less room left fails.
inline constexpr int TB_PROBE_PLIES = 4 * TB_MAX_PIECES;

// WDL values for the side to move. A cursed win is a win that the fifty-move rule turns into
// a draw, a blessed loss a loss it saves.
inline constexpr int WDL_LOSS = -2;
inline constexpr int WDL_BLESSED_LOSS = -1;
inline constexpr int WDL_DRAW = 0;
inline constexpr int WDL_CURSED_WIN = 1;
inline constexpr int WDL_WIN = 2;

// Whether pos is one the tables can answer: pieces within the largest table found, no
// castling rights. The search's cheap test before it calls a probe.
inline bool TablebaseCovers(const Position* pos) {
  return pos->castling_info == 0 && CountSquares(pos->occupied) <= TablebaseLargest();
}

// The WDL value of pos for its side to move (WDL_LOSS .. WDL_WIN), counting the fifty-move
// rule from a fresh clock. False when pos is not covered or a table it needs is missing or
// damaged. pos is changed while probing (moves made and taken back) and restored; every
// thread may probe its own position at once. Allocates nothing, takes no lock after a
// table's first use, throws nothing.
bool ProbeWdl(Position* pos, int* wdl);

// The DTZ of pos: plies to the next capture, pawn move or mate with best play under the
// fifty-move rule, positive when the side to move wins, negative when it loses, 0 for a
// draw, with 100 added to the size for a cursed win or blessed loss (101 .. 200+). A value
// from a file that counts moves rather than plies may be one ply out. A mated position reads -1.
// Needs both the WDL and the DTZ tables.
// Same conditions and guarantees as ProbeWdl.
bool ProbeDtz(Position* pos, int* dtz);
