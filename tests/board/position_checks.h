// Test helpers: whole-position comparison and the invariants of the position record.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "board/fen.h"
#include "board/position.h"

// Positions are large (the history); tests keep them on the heap.
inline std::unique_ptr<Position> NewPosition() { return std::make_unique<Position>(); }

// Parsing needs a filled record first, so the start position goes in before the FEN is read over
// it. A rejected FEN is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value; the caller therefore still gets a position and carries on after the failure.
inline std::unique_ptr<Position> PositionFromFen(const char* fen) {
  auto pos = NewPosition();
  SetStartPosition(pos.get());
  int version = 0;
  EXPECT_EQ(ParseFen(pos.get(), fen, &version), 1) << fen;
  return pos;
}

// Every field, and the history entries below halfmove_count (those above are scratch).
inline void ExpectSamePosition(const Position* a, const Position* b, const char* what = "") {
  SCOPED_TRACE(what);
  for (int c = 0; c < 2; ++c) {
    // Index 0 holds all pieces of the colour and 1 to 6 hold the single types, so the loop runs
    // over seven sets.
    for (int t = 0; t < 7; ++t) EXPECT_EQ(a->pieces[c][t], b->pieces[c][t]) << "pieces " << c << " " << t;
    EXPECT_EQ(a->king_square[c], b->king_square[c]);
    EXPECT_EQ(a->castle_squares[c].rook_kingside, b->castle_squares[c].rook_kingside);
    EXPECT_EQ(a->castle_squares[c].rook_queenside, b->castle_squares[c].rook_queenside);
    EXPECT_EQ(a->castle_squares[c].king_start, b->castle_squares[c].king_start);
    EXPECT_EQ(a->material[c], b->material[c]);
    EXPECT_EQ(a->posq[c], b->posq[c]);
  }
  EXPECT_EQ(a->occupied, b->occupied);
  EXPECT_EQ(a->poskey, b->poskey);
  EXPECT_EQ(a->pawnkey, b->pawnkey);
  for (int s = 0; s < 64; ++s) EXPECT_EQ(a->board[s], b->board[s]) << square_name[s];
  EXPECT_EQ(a->in_check, b->in_check);
  EXPECT_EQ(a->side_to_move, b->side_to_move);
  EXPECT_EQ(a->ep_square, b->ep_square);
  EXPECT_EQ(a->castling_info, b->castling_info);
  EXPECT_EQ(a->hm_clock, b->hm_clock);
  EXPECT_EQ(a->halfmove_count, b->halfmove_count);
  EXPECT_EQ(a->movenumber, b->movenumber);
  // Bounded by both counts, so when they differ (already reported above) no scratch entry of the
  // shorter game is compared.
  for (int i = 0; i < a->halfmove_count && i < b->halfmove_count; ++i) {
    const HistoryEntry& x = a->history[i];
    const HistoryEntry& y = b->history[i];
    EXPECT_EQ(x.move, y.move) << "history " << i;
    EXPECT_EQ(x.poskey, y.poskey) << "history " << i;
    EXPECT_EQ(x.pawnkey, y.pawnkey) << "history " << i;
    EXPECT_EQ(x.posq[0], y.posq[0]) << "history " << i;
    EXPECT_EQ(x.posq[1], y.posq[1]) << "history " << i;
    EXPECT_EQ(x.hm_clock, y.hm_clock) << "history " << i;
    EXPECT_EQ(x.ep_square, y.ep_square) << "history " << i;
    EXPECT_EQ(x.castling_info, y.castling_info) << "history " << i;
    EXPECT_EQ(x.in_check, y.in_check) << "history " << i;
  }
}

// The invariants that hold between any two public operations on a position.
inline void ExpectConsistent(const Position* pos, const char* what = "") {
  SCOPED_TRACE(what);
  for (int c = 0; c < 2; ++c) {
    // Gathers the type sets one by one; a square already gathered belongs to two types. The union
    // must then equal the colour's own set at index 0.
    Bitboard all = 0;
    for (int t = PAWN; t <= KING; ++t) {
      EXPECT_EQ(all & pos->pieces[c][t], 0u) << "type sets overlap";
      all |= pos->pieces[c][t];
    }
    EXPECT_EQ(all, pos->pieces[c][0]);
    // Equality with a single bit also proves that there is exactly one king.
    EXPECT_EQ(pos->pieces[c][KING], SquareBit(pos->king_square[c]));
    // Material and piece-square sums are stored in the record; recomputing them from the piece
    // sets exposes any drift.
    EXPECT_EQ(pos->material[c], CalculateMaterial(pos, c));
    EXPECT_EQ(pos->posq[c], CalculatePosq(pos, c));
  }
  EXPECT_EQ(pos->pieces[WHITE][0] & pos->pieces[BLACK][0], 0u);
  EXPECT_EQ(pos->occupied, pos->pieces[WHITE][0] | pos->pieces[BLACK][0]);
  for (int s = 0; s < 64; ++s) {
    // Stays 0 when neither colour has a piece here, which is what the board array must hold for an
    // empty square.
    int type = 0;
    for (int c = 0; c < 2; ++c)
      for (int t = PAWN; t <= KING; ++t)
        if (pos->pieces[c][t] & SquareBit(s)) type = t;
    EXPECT_EQ(pos->board[s], type) << square_name[s];
  }
  EXPECT_EQ(pos->poskey, CalculatePositionKey(pos));
  EXPECT_EQ(pos->pawnkey, CalculatePawnKey(pos));
  const int us = pos->side_to_move;
  // The attacker set is reduced to 1 or 0 because in_check is compared as a number, so another
  // nonzero value would fail.
  EXPECT_EQ(pos->in_check, AttackersTo(us ^ 1, pos->king_square[us], pos) ? 1 : 0);
  // A position where the side to move could capture the king cannot arise from legal play.
  EXPECT_EQ(AttackersTo(us, pos->king_square[us ^ 1], pos), 0u) << "side not to move in check";
}
