// Where a position lies in a table: the board symmetries the format removes and the index of a
// set of piece squares within one sub-table's sequence of values.
#pragma once

#include <cstdint>

#include "tablebase/material.h"

// Piece codes inside a table file: the piece type (1 pawn .. 6 king, as in core/types.h), plus
// 8 for a piece of the table's second side.
inline constexpr int TB_BLACK_BIT = 8;

// One sub-table's piece order and index multipliers. Pieces of one code stand together; a
// group's size and multiplier sit at its first piece. The lead group comes first: for pawnless
// tables the 3 (or, when only the kings are single, 2) pieces whose squares the symmetry
// reduction works on; for tables with pawns the leading pawns, then the other side's pawns.
struct TableEncoding {
  uint8_t count;                      // pieces
  uint8_t piece[TB_MAX_PIECES];       // piece codes in index order
  uint8_t group[TB_MAX_PIECES];       // group size at a group's first piece, else 0
  uint64_t factor[TB_MAX_PIECES];     // multiplier at a group's first piece
  uint64_t size;                      // positions of the sub-table
};

// C(n, k) for n < 64 and k <= TB_MAX_PIECES.
uint64_t Binomial(int n, int k);

// Sets group sizes, multipliers and size from count and piece[] (already checked to hold
// each code in one run). lead is the lead group's size (pawnless: 3 or 2; with pawns: the
// leading pawns); other_pawns the second pawn group's (0 when none, pawnless tables 0).
// order and order2 are the file's ordering nibbles: the places of the lead group and of the
// second pawn group among the multipliers (order2 15 when there is none). file is the leading
// pawn's file 0..3 (0 for pawnless tables). False when the orders place no group there.
bool SetUpEncoding(TableEncoding* e, bool pawns, int lead, int other_pawns, int order, int order2, int file);

// The index of a pawnless position. squares[i] holds the square of the piece e.piece[i]; the
// array is reordered and transformed in place.
uint64_t PiecelessIndex(const TableEncoding& e, int lead, int* squares);

// For tables with pawns: moves the leading pawn (of the first lead_pawns squares) to the front
// and returns the file group 0..3 whose sub-table holds the position.
int LeadingPawnFile(int lead_pawns, int* squares);

// The index of a position with pawns; squares as for PiecelessIndex, the leading pawn first
// (see LeadingPawnFile).
uint64_t PawnIndex(const TableEncoding& e, int lead_pawns, int other_pawns, int* squares);
