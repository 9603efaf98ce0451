// The position record: from-scratch sums and keys, the start position, and making and
// unmaking moves with their consistency checks.
#include "board/position.h"

#include <cstdio>
#include <cstring>

#include "board/display.h"
#include "board/notation.h"
#include "core/check.h"

// Recomputing both keys after every move catches a wrong incremental update at the move that
// made it, at about a tenth of the search's time: the tests, the tools and the sanitizer
// builds keep it, the release engine programs are built without it (CMakeLists.txt).
#ifndef ZARN_SLOW_CHECKS
#define ZARN_SLOW_CHECKS 1
#endif

// Pure and kept out of line: SetMove checks both keys, and its second call to this function
// is then the value of the first, taken inside CalculatePositionKey.
[[gnu::noinline]] uint64_t CalculatePawnKey(const Position* pos) {
  // Both keys are XOR sums, so the order in which squares are popped does not matter, and SetMove
  // can add or remove one piece by a single XOR.
  uint64_t key = 0;
  for (int c = 0; c < 2; ++c)
    for (Bitboard b = pos->pieces[c][PAWN]; b;) key ^= zobrist_piece[c][PAWN - 1][PopFirstSquare(b)];
  if (pos->ep_square != NO_SQUARE) key ^= zobrist_ep;
  return key;
}

// The pawn key already holds the pawns and the en-passant key.
uint64_t CalculatePositionKey(const Position* pos) {
  uint64_t key = CalculatePawnKey(pos);
  for (int c = 0; c < 2; ++c) {
    for (int t = KNIGHT; t <= KING; ++t) {
      // Types start at 1 while the key tables have no row for type 0, hence t - 1.
      const uint64_t* keys = zobrist_piece[c][t - 1];
      for (Bitboard b = pos->pieces[c][t]; b;) key ^= keys[PopFirstSquare(b)];
    }
  }
  // The whole rights mask picks one key, so any change of rights means taking the old key out and
  // putting the new one in, as SetMove does.
  key ^= zobrist_castling[pos->castling_info];
  if (pos->side_to_move == BLACK) key ^= zobrist_side;
  return key;
}

int32_t CalculateMaterial(const Position* pos, int c) {
  int32_t material = 0;
  // The loop stops before KING, so kings add nothing here, although CalculatePosq does count them.
  for (int t = PAWN; t < KING; ++t) material += piece_value[t] * CountSquares(pos->pieces[c][t]);
  return material;
}

// SetMove keeps this sum up to date through TakePiece, PutPiece and ShiftPiece. Its closing checks
// compare only the two keys, so a change here must be matched in those helpers by hand.
int32_t CalculatePosq(const Position* pos, int c) {
  int32_t sum = 0;
  for (int t = PAWN; t <= KING; ++t)
    for (Bitboard b = pos->pieces[c][t]; b;) sum += pst[c][t - 1][PopFirstSquare(b)];
  return sum;
}

void ClearHistory(Position* pos) {
  for (HistoryEntry& e : pos->history) e = HistoryEntry{NULL_MOVE, 0, 0, {0, 0}, 0, NO_SQUARE, 0, 0, {}};
}

void SetStartPosition(Position* pos) {
  static constexpr uint8_t back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  std::memset(pos->pieces, 0, sizeof pos->pieces);
  std::memset(pos->board, 0, sizeof pos->board);
  for (int f = 0; f < 8; ++f) {
    const int t = back_rank[f];
    // 56 + f is the same file on the eighth rank: f = 3 puts the queens on d1 (3) and d8 (59).
    pos->board[f] = pos->board[56 + f] = static_cast<uint8_t>(t);
    pos->board[8 + f] = pos->board[48 + f] = PAWN;
    pos->pieces[WHITE][t] |= SquareBit(f);
    pos->pieces[BLACK][t] |= SquareBit(56 + f);
  }
  pos->pieces[WHITE][PAWN] = 0x000000000000FF00ull;
  pos->pieces[BLACK][PAWN] = 0x00FF000000000000ull;
  pos->pieces[WHITE][0] = 0x000000000000FFFFull;
  pos->pieces[BLACK][0] = 0xFFFF000000000000ull;
  pos->occupied = 0xFFFF00000000FFFFull;
  pos->king_square[WHITE] = E1;
  pos->king_square[BLACK] = E8;
  // SetMove never alters these squares, only castling_info. That lets UnsetMove look up where king
  // and rook came from.
  pos->castle_squares[WHITE] = CastleSquares{H1, A1, E1};
  pos->castle_squares[BLACK] = CastleSquares{H8, A8, E8};
  pos->castling_info = WHITE_OO | WHITE_OOO | BLACK_OO | BLACK_OOO;
  pos->ep_square = NO_SQUARE;
  pos->side_to_move = WHITE;
  pos->in_check = 0;
  pos->hm_clock = 0;
  pos->halfmove_count = 0;
  pos->movenumber = 1;
  for (int c = 0; c < 2; ++c) {
    pos->material[c] = CalculateMaterial(pos, c);
    pos->posq[c] = CalculatePosq(pos, c);
  }
  // The keys read the pieces, rights, en-passant square and side to move, so all of these must be
  // set by now.
  pos->poskey = CalculatePositionKey(pos);
  pos->pawnkey = CalculatePawnKey(pos);
  ClearHistory(pos);
}

namespace {

// The diagnostic of a failed king check: the diagram, then every move since the setup.
[[gnu::cold, gnu::noinline]] int ReportLeftInCheck(const Position* pos) {
  PrintBoard(stdout, pos);
  // SetMove raises halfmove_count before its checks, so the last move listed is the one that
  // failed.
  for (int i = 0; i < pos->halfmove_count; ++i) {
    std::fputs("# ", stdout);
    PrintMove(stdout, pos->history[i].move, pos, FEN_STANDARD);
    std::fputs("\n", stdout);
  }
  return 0;
}

}  // namespace

// Expects the side to move to be flipped already, so the mover is the other colour. Returns 1 when
// the mover's king is not attacked, otherwise prints the report and returns 0. A null move made
// while in check fails here too.
int AssertNotInCheck(Position* pos, Move m) {
  (void)m;
  const int mover = pos->side_to_move ^ 1;
  if (!AttackersTo(pos->side_to_move, pos->king_square[mover], pos)) return 1;
  return ReportLeftInCheck(pos);
}

namespace {

// Lifting a piece off a square and putting one on it are the same XORs on bitboards and key.
inline void TogglePiece(Position* pos, int c, int t, int s) {
  // XOR trusts the caller: lifting a piece that is not there would add it instead. The occupied
  // set is not touched; SetMove rebuilds it at the end.
  pos->pieces[c][t] ^= SquareBit(s);
  pos->pieces[c][0] ^= SquareBit(s);
  pos->poskey ^= zobrist_piece[c][t - 1][s];
}

// Material and the pawn key are left to the caller, because castling and promotion lift pieces
// through here as well.
inline void TakePiece(Position* pos, int c, int t, int s) {
  TogglePiece(pos, c, t, s);
  pos->board[s] = NO_PIECE;
  pos->posq[c] -= pst[c][t - 1][s];
}

inline void PutPiece(Position* pos, int c, int t, int s) {
  TogglePiece(pos, c, t, s);
  pos->board[s] = static_cast<uint8_t>(t);
  pos->posq[c] += pst[c][t - 1][s];
}

inline void ShiftPiece(Position* pos, int c, int t, int from, int to) {
  // The two squares must differ. With from equal to to, both would be a single bit and the XOR
  // would erase the piece, so castling, where a Chess960 king may already stand on g1, uses
  // TakePiece and PutPiece.
  const Bitboard both = SquareBit(from) | SquareBit(to);
  pos->pieces[c][t] ^= both;
  pos->pieces[c][0] ^= both;
  pos->poskey ^= zobrist_piece[c][t - 1][from] ^ zobrist_piece[c][t - 1][to];
  pos->board[from] = NO_PIECE;
  pos->board[to] = static_cast<uint8_t>(t);
  pos->posq[c] += pst[c][t - 1][to] - pst[c][t - 1][from];
}

inline void NoteRemoved(DirtyPieces* d, int c, int t, int s) {
  d->removed_piece[d->removed_count] = DirtyPiece(c, t);
  d->removed_square[d->removed_count++] = static_cast<uint8_t>(s);
}

inline void NoteAdded(DirtyPieces* d, int c, int t, int s) {
  d->added_piece[d->added_count] = DirtyPiece(c, t);
  d->added_square[d->added_count++] = static_cast<uint8_t>(s);
}

// Castling moves carry no squares: the wing comes from the value, the squares from the position.
inline int CastleWing(Move m) { return (m & (WHITE_OOO | BLACK_OOO)) ? 1 : 0; }

// Clears the right of colour c whose rook starts on s, if any.
inline void DropRookRight(Position* pos, int c, int s) {
  // A wing without a rook holds NO_SQUARE and matches no board square. Clearing a right that is
  // already gone changes nothing, so a rook that returns to its corner and leaves again does no
  // harm.
  const CastleSquares& cs = pos->castle_squares[c];
  if (s == cs.rook_kingside)
    pos->castling_info &= ~castle_bit[c][0];
  else if (s == cs.rook_queenside)
    pos->castling_info &= ~castle_bit[c][1];
}

}  // namespace

void SetMove(Position* pos, Move m) {
  // The history has room for any game plus a full search; running out is a caller's fault.
  ZARN_CHECK(pos->halfmove_count < HISTORY_SIZE, "position", "SetMove");
  const int c = pos->side_to_move;
  const int o = c ^ 1;

  HistoryEntry* e = &pos->history[pos->halfmove_count];
  e->move = m;
  e->poskey = pos->poskey;
  e->pawnkey = pos->pawnkey;
  e->posq[0] = pos->posq[0];
  e->posq[1] = pos->posq[1];
  e->hm_clock = pos->hm_clock;
  e->ep_square = pos->ep_square;
  e->castling_info = pos->castling_info;
  e->in_check = pos->in_check;
  DirtyPieces* dirty = &e->dirty;
  dirty->removed_count = dirty->added_count = 0;
  const int old_ep = pos->ep_square;

  pos->halfmove_count += 1;
  pos->hm_clock += 1;
  pos->movenumber += c;

  pos->poskey ^= zobrist_castling[pos->castling_info];
  if (old_ep != NO_SQUARE) {
    pos->poskey ^= zobrist_ep;
    pos->pawnkey ^= zobrist_ep;
  }
  int new_ep = NO_SQUARE;

  if (m >= 0x8000) {
    const int from = MoveFrom(m), to = MoveTo(m);
    const int p = MoveMoving(m), x = MoveCaptured(m), q = MovePromotion(m);
    // NO_MOVE and other words no generator makes would index the key tables out of range.
    ZARN_CHECK(m < 0x400000 && p != NO_PIECE && p <= KING && x < KING && q < KING, "position", "SetMove");
    if (x) {
      TakePiece(pos, o, x, to);
      NoteRemoved(dirty, o, x, to);
      pos->material[o] -= piece_value[x];
      pos->hm_clock = 0;
      if (x == PAWN) pos->pawnkey ^= zobrist_piece[o][PAWN - 1][to];
      if (x == ROOK) DropRookRight(pos, o, to);
    }
    if (p == PAWN) {
      pos->hm_clock = 0;
      pos->pawnkey ^= zobrist_piece[c][PAWN - 1][from];
      NoteRemoved(dirty, c, PAWN, from);
      if (q) {
        TakePiece(pos, c, PAWN, from);
        PutPiece(pos, c, q, to);
        NoteAdded(dirty, c, q, to);
        pos->material[c] += piece_value[q] - piece_value[PAWN];
      } else {
        ShiftPiece(pos, c, PAWN, from, to);
        NoteAdded(dirty, c, PAWN, to);
        pos->pawnkey ^= zobrist_piece[c][PAWN - 1][to];
        if (to == old_ep) {
          const int s = to + pawn_behind[c];
          TakePiece(pos, o, PAWN, s);
          NoteRemoved(dirty, o, PAWN, s);
          pos->pawnkey ^= zobrist_piece[o][PAWN - 1][s];
          pos->material[o] -= piece_value[PAWN];
        } else if (m & EP_FLAG) {
          new_ep = to + pawn_behind[c];
          pos->poskey ^= zobrist_ep;
          pos->pawnkey ^= zobrist_ep;
        }
      }
    } else {
      ShiftPiece(pos, c, p, from, to);
      NoteRemoved(dirty, c, p, from);
      NoteAdded(dirty, c, p, to);
      if (p == ROOK) {
        DropRookRight(pos, c, from);
      } else if (p == KING) {
        pos->king_square[c] = static_cast<uint8_t>(to);
        pos->castling_info &= ~(castle_bit[c][0] | castle_bit[c][1]);
      }
    }
  } else if (m != NULL_MOVE) {
    ZARN_CHECK(m == static_cast<Move>(castle_bit[c][0]) || m == static_cast<Move>(castle_bit[c][1]), "position", "SetMove");
    const int w = CastleWing(m);
    const CastleSquares& cs = pos->castle_squares[c];
    const int ks = cs.king_start;
    const int rs = w ? cs.rook_queenside : cs.rook_kingside;
    const int kt = castle_king_to[c][w];
    const int rt = castle_rook_to[c][w];
    // Both pieces come off before either goes on, so every Chess960 arrangement works,
    // including a king starting on the rook's destination or the other way round.
    TakePiece(pos, c, KING, ks);
    TakePiece(pos, c, ROOK, rs);
    PutPiece(pos, c, KING, kt);
    PutPiece(pos, c, ROOK, rt);
    NoteRemoved(dirty, c, KING, ks);
    NoteRemoved(dirty, c, ROOK, rs);
    NoteAdded(dirty, c, KING, kt);
    NoteAdded(dirty, c, ROOK, rt);
    pos->king_square[c] = static_cast<uint8_t>(kt);
    pos->castling_info &= ~(castle_bit[c][0] | castle_bit[c][1]);
  }

  pos->occupied = pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
  pos->poskey ^= zobrist_side ^ zobrist_castling[pos->castling_info];
  pos->ep_square = new_ep;
  pos->side_to_move = o;

  ZARN_CHECK(AssertNotInCheck(pos, m), "position", "SetMove");
  pos->in_check = AttackersTo(c, pos->king_square[o], pos) ? 1 : 0;
  if constexpr (ZARN_SLOW_CHECKS) {
    ZARN_CHECK(pos->poskey == CalculatePositionKey(pos), "position", "SetMove");
    ZARN_CHECK(pos->pawnkey == CalculatePawnKey(pos), "position", "SetMove");
  }
}

// Takes back the latest move only, so calls must run in the reverse order of SetMove. Scalars come
// from the history entry, while pieces and material are reversed from the move word.
void UnsetMove(Position* pos) {
  // Calls mirror SetMove; one too many would read before the history.
  ZARN_CHECK(pos->halfmove_count > 0, "position", "UnsetMove");
  const int o = pos->side_to_move;
  const int c = o ^ 1;
  pos->halfmove_count -= 1;
  const HistoryEntry* e = &pos->history[pos->halfmove_count];
  pos->movenumber -= c;
  pos->poskey = e->poskey;
  pos->pawnkey = e->pawnkey;
  pos->posq[0] = e->posq[0];
  pos->posq[1] = e->posq[1];
  pos->hm_clock = e->hm_clock;
  // Restored before the pieces move, because the en-passant test below compares the target with
  // the square that was open when the move was made.
  pos->ep_square = e->ep_square;
  pos->castling_info = e->castling_info;
  pos->in_check = e->in_check;

  const Move m = e->move;
  if (m >= 0x8000) {
    const int from = MoveFrom(m), to = MoveTo(m);
    const int p = MoveMoving(m), x = MoveCaptured(m), q = MovePromotion(m);
    const Bitboard from_bit = SquareBit(from), to_bit = SquareBit(to);
    // For a promotion p is still the pawn. An x of 0 empties the target square.
    pos->board[from] = static_cast<uint8_t>(p);
    pos->board[to] = static_cast<uint8_t>(x);
    if (x) {
      pos->pieces[o][x] |= to_bit;
      pos->pieces[o][0] |= to_bit;
      pos->material[o] += piece_value[x];
    }
    if (q) {
      pos->pieces[c][PAWN] |= from_bit;
      pos->pieces[c][q] &= ~to_bit;
      pos->pieces[c][0] ^= from_bit | to_bit;
      pos->material[c] += piece_value[PAWN] - piece_value[q];
    } else {
      pos->pieces[c][p] ^= from_bit | to_bit;
      pos->pieces[c][0] ^= from_bit | to_bit;
      if (p == KING) {
        pos->king_square[c] = static_cast<uint8_t>(from);
      } else if (p == PAWN && to == pos->ep_square) {
        const int s = to + pawn_behind[c];
        pos->pieces[o][PAWN] |= SquareBit(s);
        pos->pieces[o][0] |= SquareBit(s);
        pos->material[o] += piece_value[PAWN];
        pos->board[s] = PAWN;
      }
    }
  } else if (m != NULL_MOVE) {
    const int w = CastleWing(m);
    const CastleSquares& cs = pos->castle_squares[c];
    const int ks = cs.king_start;
    const int rs = w ? cs.rook_queenside : cs.rook_kingside;
    const int kt = castle_king_to[c][w];
    const int rt = castle_rook_to[c][w];
    const Bitboard after = SquareBit(kt) | SquareBit(rt);
    const Bitboard before = SquareBit(ks) | SquareBit(rs);
    pos->pieces[c][KING] = SquareBit(ks);
    pos->pieces[c][ROOK] = (pos->pieces[c][ROOK] & ~SquareBit(rt)) | SquareBit(rs);
    // Destinations are cleared before the starts are set, since they can overlap. With a king from
    // f1 and a rook from g1 castling kingside, both sets are f1 and g1, and the reverse order
    // would wipe both pieces. The board writes below follow the same order.
    pos->pieces[c][0] = (pos->pieces[c][0] & ~after) | before;
    pos->board[kt] = NO_PIECE;
    pos->board[rt] = NO_PIECE;
    pos->board[ks] = KING;
    pos->board[rs] = ROOK;
    pos->king_square[c] = static_cast<uint8_t>(ks);
  }

  pos->side_to_move = c;
  pos->occupied = pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
}
