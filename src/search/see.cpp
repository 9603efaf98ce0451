#include "search/see.h"

#include "board/attacks.h"
#include "core/bitops.h"

Bitboard XraySliders(const Position* pos, int colour, int s, int line) {
  const Bitboard queens = pos->pieces[colour][QUEEN];
  if (line == LINE_RANK || line == LINE_FILE)
    return (pos->pieces[colour][ROOK] | queens) & RookAttacks(s, pos->occupied);
  if (line == LINE_ANTIDIAG || line == LINE_DIAG)
    return (pos->pieces[colour][BISHOP] | queens) & BishopAttacks(s, pos->occupied);
  return 0;
}

namespace {

// Sliders that join the exchange once the piece on q has left for t: the index cut keeps
// the side of q away from t.
inline Bitboard XraysBehind(const Position* pos, int q, int t) {
  const int k = square_line[t][q];
  if (k == LINE_NONE) return 0;
  const Bitboard x = XraySliders(pos, WHITE, q, k) | XraySliders(pos, BLACK, q, k);
  return x & (q < t ? SquaresBelow(q) : SquaresAbove(q));
}

}  // namespace

int32_t SEE(Move m, const Position* pos) {
  const int s = pos->side_to_move;
  const int t = MoveTo(m);
  const int f = MoveFrom(m);

  // The board is never changed, so a piece that has already taken part is still on it and
  // the x-ray lookups would find it again. Every square that has entered the exchange (and
  // the target itself) stays in `used` and is kept out of A: each piece captures at most
  // once, and the gain list holds at most one entry per piece (33 with 32 pieces; the
  // array covers a board full of pieces, which the FEN reader need not refuse).
  Bitboard used = SquareBit(f) | SquareBit(t);
  Bitboard attackers = (AttackersTo(s, t, pos) | AttackersTo(s ^ 1, t, pos) | XraysBehind(pos, f, t)) & ~used;

  int32_t gain[64];
  gain[0] = piece_value[pos->board[t]];
  int32_t last = piece_value[pos->board[f]];
  int n = 1;
  int c = s ^ 1;

  while (attackers != 0) {
    int q = NO_SQUARE;
    for (int type = PAWN; type <= QUEEN; ++type) {
      const Bitboard b = pos->pieces[c][type] & attackers;
      if (b != 0) {
        q = FindFirstSquare(b);
        break;
      }
    }
    if (q == NO_SQUARE) {
      const int k = pos->king_square[c];
      if ((attackers & SquareBit(k)) == 0) break;
      q = k;
    }
    used |= SquareBit(q);
    attackers = (attackers | XraysBehind(pos, q, t)) & ~used;
    c ^= 1;
    gain[n] = last - gain[n - 1];
    last = piece_value[pos->board[q]];
    ++n;
  }

  for (int i = n - 1; i >= 1; --i)
    if (-gain[i] < gain[i - 1]) gain[i - 1] = -gain[i];
  return gain[0];
}
