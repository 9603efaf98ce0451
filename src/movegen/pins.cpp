// Lines through the king: pinned pieces, discovered lines, and pieces that can block a check.
#include "movegen/pins.h"

Bitboard CalculatePinnedPieces(int colour, int king_square, const Position* pos) {
  const Bitboard own = pos->pieces[colour][0];
  const Bitboard* them = pos->pieces[colour ^ 1];
  const Bitboard occ = pos->occupied;
  const Bitboard straight = them[ROOK] | them[QUEEN];
  const Bitboard diagonal = them[BISHOP] | them[QUEEN];
  Bitboard pinned = 0;
  // A piece seen both from the king and from a slider on the same line is the only piece
  // between them. Only sliders on the king's line (its empty-board ray) can see a candidate.
  for (int k = LINE_RANK; k <= LINE_DIAG; ++k) {
    const Bitboard sliders = (k <= LINE_FILE ? straight : diagonal) & LineAttacks(king_square, k, 0);
    if (!sliders) continue;
    const Bitboard candidates = LineAttacks(king_square, k, occ) & own;
    if (!candidates) continue;
    for (Bitboard b = sliders; b;) pinned |= LineAttacks(PopFirstSquare(b), k, occ) & candidates;
  }
  return pinned;
}

bool ExposesKing(int colour, int square, const Position* pos) {
  const int k = pos->king_square[colour];
  const int d = square_line[square][k];
  if (d == LINE_NONE) return false;
  const Bitboard* them = pos->pieces[colour ^ 1];
  const Bitboard sliders = d >= LINE_ANTIDIAG ? them[BISHOP] | them[QUEEN] : them[ROOK] | them[QUEEN];
  return (LineAttacks(k, d, pos->occupied & ~SquareBit(square)) & sliders) != 0;
}

Bitboard CalculateInterposers(int colour, int square, const Position* pos) {
  const Bitboard* own = pos->pieces[colour];
  Bitboard result = 0;
  // A pawn never reaches its own first rank, and the square behind it would be off the board.
  const int first_rank = colour == WHITE ? 0 : 7;
  if (RankOf(square) != first_rank) {
    const int behind = square + pawn_behind[colour];
    if (own[PAWN] & SquareBit(behind)) {
      result |= SquareBit(behind);
    } else if (pos->board[behind] == NO_PIECE && RankOf(square) == (colour == WHITE ? 3 : 4)) {
      result |= own[PAWN] & SquareBit(behind + pawn_behind[colour]);
    }
  }
  result |= knight_attacks[square] & own[KNIGHT];
  result |= RookAttacks(square, pos->occupied) & (own[ROOK] | own[QUEEN]);
  result |= BishopAttacks(square, pos->occupied) & (own[BISHOP] | own[QUEEN]);
  return result;
}
