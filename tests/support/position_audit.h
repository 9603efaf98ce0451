// Whole-position audits shared by the consistency tests and the fuzz targets. They return
// a description of the first fault found (empty when there is none) instead of asserting,
// so that a fuzz target can abort on them and a test can print them.
#pragma once

#include <memory>
#include <string>

#include "board/position.h"
#include "movegen/movelist.h"

// The invariants of the position record that hold between any two operations: piece sets,
// board array, one king a side, keys and sums equal to their recomputation, the check flag,
// the side not to move not in check, castling rights backed by king and rook, a sound
// en-passant square and history bounds.
std::string AuditPosition(const Position* pos);

// A copy of everything a make/unmake pair must restore: every field and the history entries
// below halfmove_count (the entries above it are scratch for later moves).
class PositionSnapshot {
 public:
  PositionSnapshot();
  void Take(const Position* pos);
  // Empty when pos equals the snapshot byte for byte over those parts; otherwise the first
  // field that differs.
  std::string Compare(const Position* pos) const;

 private:
  std::unique_ptr<Position> copy_;
};

// Generates the legal moves (area needs 2 * MAX_MOVES entries) and checks the list: distinct
// moves, the quiescence set equal to the legal pawn moves and captures, every move read back
// from its text in the Chess960 and Arena notations (and standard for non-castling moves), an
// en-passant square only with a legal capture onto it. When make_unmake is set, every move and
// the null move (outside check) are made, the child audited, and unmade with the position
// compared to its state before. Leaves pos as it was.
std::string AuditMoves(Position* pos, MoveEntry* area, bool make_unmake);

// Writes pos as a FEN with Shredder castling letters, reads it back and compares every field
// but the history.
std::string AuditFenRoundTrip(const Position* pos);

// The FEN of pos with its castling rights as rook file letters, which name the rook squares
// exactly in every variant.
std::string ShredderFen(const Position* pos);
