// Whether a double push opens a legal en-passant capture. Decided once, when the push is made,
// so that the next position's generators can trust ep_square and the keys of positions without a
// usable capture do not differ.
#include "board/enpassant.h"

// pos is the position before the push, its side to move the pusher; s is the skipped square.
// Each candidate capture is played out on a copy of the occupancy: the pusher's pawn leaves its
// start square, the capturing pawn leaves its square for s, and the pushed pawn is gone. The
// capture is legal when no piece of the pusher then attacks the capturer's king. This counts a
// capturer pinned along the diagonal through s (it stays on its pin line), drops one pinned along
// any other line or exposed along the rank once both pawns are gone, and drops every candidate
// when the push itself uncovers a check through the start square.
bool IsEnPassantPossible(const Position* pos, int s) {
  const int c = pos->side_to_move, o = c ^ 1;
  const Bitboard* pusher = pos->pieces[c];
  Bitboard candidates = pawn_attacks[s][c] & pos->pieces[o][PAWN];
  if (!candidates) return false;
  const int start = s + pawn_behind[c];
  const int king = pos->king_square[o];
  // Leapers and the king do not care which pawns moved; only the pushed pawn leaves their set.
  const Bitboard pawns_after = pusher[PAWN] & ~SquareBit(start);
  if ((knight_attacks[king] & pusher[KNIGHT]) | (king_attacks[king] & pusher[KING]) | (pawn_attacks[king][o] & pawns_after))
    return false;
  const Bitboard straight = pusher[ROOK] | pusher[QUEEN];
  const Bitboard diagonal = pusher[BISHOP] | pusher[QUEEN];
  const Bitboard base = (pos->occupied & ~SquareBit(start)) | SquareBit(s);
  while (candidates) {
    const Bitboard occ = base & ~SquareBit(PopFirstSquare(candidates));
    if (!(RookAttacks(king, occ) & straight) && !(BishopAttacks(king, occ) & diagonal)) return true;
  }
  return false;
}
