// Legal-only move generators. Pins, king safety, castling and en passant are settled
// here, so nothing downstream ever makes a move to find out whether it was legal.
//
// Order is a contract: within a stage the moving pieces go in ascending square order
// and each piece's destinations in ascending order, promotions queen, rook, bishop,
// knight. Move ordering breaks ties by it, so a faster loop must keep it.
#include "movegen/generators.h"

#include <array>

#include "board/attacks.h"
#include "board/enpassant.h"
#include "movegen/pins.h"

namespace {

constexpr Bitboard FILE_A = 0x0101010101010101ull;
constexpr Bitboard FILE_H = FILE_A << 7;

template <int Us>
constexpr Bitboard PROMOTION_RANK = Us == WHITE ? 0xFF00000000000000ull : 0xFFull;
// The rank a pawn promotes from.
template <int Us>
constexpr Bitboard LAST_STEP_RANK = Us == WHITE ? 0x00FF000000000000ull : 0xFF00ull;
template <int Us>
constexpr Bitboard PAWN_START_RANK = Us == WHITE ? 0xFF00ull : 0x00FF000000000000ull;
template <int Us>
constexpr int PUSH = Us == WHITE ? 8 : -8;

// The squares one pawn step behind each square of a set: where a pawn stands that pushes onto it.
template <int Us>
constexpr Bitboard PawnsBehind(Bitboard squares) {
  return Us == WHITE ? squares >> 8 : squares << 8;
}

// Where a pawn of Us stands that captures onto one of the squares.
template <int Us>
constexpr Bitboard PawnsAttacking(Bitboard squares) {
  return Us == WHITE ? ((squares & ~FILE_H) >> 7) | ((squares & ~FILE_A) >> 9)
                     : ((squares & ~FILE_A) << 7) | ((squares & ~FILE_H) << 9);
}

// Empty-board rook and bishop reach, so that a square no slider can see skips the lookups.
constexpr Bitboard EmptyBoardReach(int s, bool diagonal) {
  Bitboard reach = 0;
  const int df[2][4] = {{1, -1, 0, 0}, {1, 1, -1, -1}};
  const int dr[2][4] = {{0, 0, 1, -1}, {1, -1, 1, -1}};
  for (int d = 0; d < 4; ++d) {
    int f = FileOf(s) + df[diagonal][d];
    int r = RankOf(s) + dr[diagonal][d];
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df[diagonal][d], r += dr[diagonal][d]) reach |= SquareBit(r * 8 + f);
  }
  return reach;
}

constexpr auto straight_reach = [] {
  std::array<Bitboard, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = EmptyBoardReach(s, false);
  return t;
}();
constexpr auto diagonal_reach = [] {
  std::array<Bitboard, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = EmptyBoardReach(s, true);
  return t;
}();
static_assert(straight_reach[A1] == 0x01010101010101FEull && diagonal_reach[A1] == 0x8040201008040200ull);

// Whether Them attacks s under the occupancy occ (with the own king lifted where the caller
// says so): the same answer as AttackersTo being non-empty, without building the set.
template <int Them>
inline bool IsAttackedBy(const Position* pos, int s, Bitboard occ) {
  const Bitboard* p = pos->pieces[Them];
  if ((knight_attacks[s] & p[KNIGHT]) | (pawn_attacks[s][Them ^ 1] & p[PAWN]) | (king_attacks[s] & p[KING]))
    return true;
  const Bitboard straight = (p[ROOK] | p[QUEEN]) & straight_reach[s];
  if (straight && (RookAttacks(s, occ) & straight)) return true;
  const Bitboard diagonal = (p[BISHOP] | p[QUEEN]) & diagonal_reach[s];
  return diagonal && (BishopAttacks(s, occ) & diagonal);
}

inline MoveEntry* AddPromotions(MoveEntry* out, int from, int to, int captured) {
  const Move base = MakeMove(from, to, PAWN, captured);
  out[0].move = base | static_cast<Move>(QUEEN) << 18;
  out[1].move = base | static_cast<Move>(ROOK) << 18;
  out[2].move = base | static_cast<Move>(BISHOP) << 18;
  out[3].move = base | static_cast<Move>(KNIGHT) << 18;
  return out + 4;
}

// One moving piece's destinations, ascending, with the captured type read from the board.
inline MoveEntry* AddCaptures(MoveEntry* out, const Position* pos, Move base, Bitboard targets) {
  while (targets) {
    const int to = PopFirstSquare(targets);
    out->move = base | static_cast<Move>(to) | static_cast<Move>(pos->board[to]) << 12;
    ++out;
  }
  return out;
}

inline MoveEntry* AddQuiets(MoveEntry* out, Move base, Bitboard targets) {
  while (targets) {
    out->move = base | static_cast<Move>(PopFirstSquare(targets));
    ++out;
  }
  return out;
}

// Destinations of a knight, bishop, rook or queen before they are cut to captures or
// non-captures. A pinned piece keeps only its pin line, which the ray along that one line
// kind gives directly; a piece that cannot move along its pin line gets none.
template <int Piece>
inline Bitboard PieceReach(int s, Bitboard occ, Bitboard pinned, int king) {
  if (Piece == KNIGHT) return (pinned & SquareBit(s)) ? 0 : knight_attacks[s];
  if (pinned & SquareBit(s)) {
    const int dir = square_line[s][king];
    if (Piece == BISHOP && dir < LINE_ANTIDIAG) return 0;
    if (Piece == ROOK && dir >= LINE_ANTIDIAG) return 0;
    return LineAttacks(s, dir, occ);
  }
  if (Piece == BISHOP) return BishopAttacks(s, occ);
  if (Piece == ROOK) return RookAttacks(s, occ);
  return QueenAttacks(s, occ);
}

// The reach of every knight, bishop, rook and queen, kept between the capture stage and the
// quiet stage of a full list so that no slider lookup is done twice. Sized for a full board,
// so that no position, however it was set up, can overrun it.
struct PieceReaches {
  int count = 0;
  Move base[64];
  Bitboard reach[64];
};

template <int Piece>
inline MoveEntry* PieceCaptures(MoveEntry* out, const Position* pos, int us, Bitboard pinned, PieceReaches* keep) {
  const Bitboard occ = pos->occupied;
  const Bitboard enemy = pos->pieces[us ^ 1][0];
  const int king = pos->king_square[us];
  Bitboard set = pos->pieces[us][Piece];
  while (set) {
    const int from = PopFirstSquare(set);
    const Bitboard reach = PieceReach<Piece>(from, occ, pinned, king);
    const Move base = MakeMove(from, 0, Piece);
    if (keep) {
      keep->base[keep->count] = base;
      keep->reach[keep->count] = reach & ~occ;
      ++keep->count;
    }
    out = AddCaptures(out, pos, base, reach & enemy);
  }
  return out;
}

template <int Piece>
inline MoveEntry* PieceQuiets(MoveEntry* out, const Position* pos, int us, Bitboard pinned) {
  const Bitboard occ = pos->occupied;
  const int king = pos->king_square[us];
  Bitboard set = pos->pieces[us][Piece];
  while (set) {
    const int from = PopFirstSquare(set);
    out = AddQuiets(out, MakeMove(from, 0, Piece), PieceReach<Piece>(from, occ, pinned, king) & ~occ);
  }
  return out;
}

// The flag of a double push skipping `skipped`; the caller has seen an opponent pawn beside
// the landing square, the first condition of the test.
inline Move DoublePush(const Position* pos, Move m, int skipped) {
  return IsEnPassantPossible(pos, skipped) ? m | EP_FLAG : m;
}

template <int Us>
MoveEntry* Captures(MoveEntry* out, const Position* pos, Bitboard pinned, PieceReaches* keep) {
  constexpr int THEM = Us ^ 1;
  const Bitboard occ = pos->occupied;
  const Bitboard enemy = pos->pieces[THEM][0];
  const int king = pos->king_square[Us];

  // Pawns: captures, capture-promotions, en passant. A pinned pawn keeps the one diagonal
  // square on its pin line; only a diagonal pin leaves it one.
  Bitboard targets = enemy;
  if (pos->ep_square != NO_SQUARE) targets |= SquareBit(pos->ep_square);
  Bitboard pawns = pos->pieces[Us][PAWN] & PawnsAttacking<Us>(targets);
  while (pawns) {
    const int from = PopFirstSquare(pawns);
    Bitboard to_set = pawn_attacks[from][Us] & targets;
    if (pinned & SquareBit(from)) to_set &= LineAttacks(from, square_line[from][king], occ);
    if (SquareBit(from) & LAST_STEP_RANK<Us>) {
      while (to_set) {
        const int to = PopFirstSquare(to_set);
        out = AddPromotions(out, from, to, pos->board[to]);
      }
    } else {
      out = AddCaptures(out, pos, MakeMove(from, 0, PAWN), to_set);
    }
  }

  out = PieceCaptures<KNIGHT>(out, pos, Us, pinned, keep);
  out = PieceCaptures<BISHOP>(out, pos, Us, pinned, keep);
  out = PieceCaptures<ROOK>(out, pos, Us, pinned, keep);
  out = PieceCaptures<QUEEN>(out, pos, Us, pinned, keep);

  // King: lifted, so that it does not shield the square behind it from a slider.
  Bitboard to_set = king_attacks[king] & enemy;
  if (to_set) {
    const Bitboard lifted = occ ^ SquareBit(king);
    const Move base = MakeMove(king, 0, KING);
    while (to_set) {
      const int to = PopFirstSquare(to_set);
      if (!IsAttackedBy<THEM>(pos, to, lifted)) {
        out->move = base | static_cast<Move>(to) | static_cast<Move>(pos->board[to]) << 12;
        ++out;
      }
    }
  }
  return out;
}

template <int Us>
MoveEntry* PawnPushes(MoveEntry* out, const Position* pos, Bitboard pinned) {
  const Bitboard empty = ~pos->occupied;
  const int king = pos->king_square[Us];
  // A pinned pawn pushes only along a file pin, that is when it shares the king's file.
  const Bitboard pawns = pos->pieces[Us][PAWN] & (~pinned | FILE_A << FileOf(king));
  const Bitboard single = pawns & PawnsBehind<Us>(empty);
  const Bitboard twice = single & PAWN_START_RANK<Us> & PawnsBehind<Us>(PawnsBehind<Us>(empty));
  // Double pushes landing beside an opponent pawn, the only ones that may open en passant.
  const Bitboard beside = ((pos->pieces[Us ^ 1][PAWN] & ~FILE_A) >> 1) | ((pos->pieces[Us ^ 1][PAWN] & ~FILE_H) << 1);
  const Bitboard ep_test = twice & PawnsBehind<Us>(PawnsBehind<Us>(beside));

  // Promoting pawns have the highest squares for White and the lowest for Black.
  const Bitboard promoting = single & LAST_STEP_RANK<Us>;
  if (Us == BLACK) {
    for (Bitboard b = promoting; b;) {
      const int from = PopFirstSquare(b);
      out = AddPromotions(out, from, from + PUSH<Us>, 0);
    }
  }
  for (Bitboard b = single & ~LAST_STEP_RANK<Us>; b;) {
    const int from = PopFirstSquare(b);
    const Move m = MakeMove(from, from + PUSH<Us>, PAWN);
    out->move = m;
    ++out;
    if (twice & SquareBit(from)) {
      const Move m2 = MakeMove(from, from + 2 * PUSH<Us>, PAWN);
      out->move = (ep_test & SquareBit(from)) ? DoublePush(pos, m2, from + PUSH<Us>) : m2;
      ++out;
    }
  }
  if (Us == WHITE) {
    for (Bitboard b = promoting; b;) {
      const int from = PopFirstSquare(b);
      out = AddPromotions(out, from, from + PUSH<Us>, 0);
    }
  }
  return out;
}

template <int Us>
MoveEntry* KingQuiets(MoveEntry* out, const Position* pos) {
  constexpr int THEM = Us ^ 1;
  const Bitboard occ = pos->occupied;
  const int king = pos->king_square[Us];
  const CastleSquares& cs = pos->castle_squares[Us];

  if ((pos->castling_info & (castle_bit[Us][0] | castle_bit[Us][1])) && !pos->in_check && king == cs.king_start) {
    for (int wing = 0; wing < 2; ++wing) {
      if (!(pos->castling_info & castle_bit[Us][wing])) continue;
      const int rook = wing == 0 ? cs.rook_kingside : cs.rook_queenside;
      // A right without its rook would make SetMove move a piece that is not there.
      if (rook >= NO_SQUARE || !(pos->pieces[Us][ROOK] & SquareBit(rook))) continue;
      if (PathTo(rook, castle_rook_to[Us][wing]) & occ & ~SquareBit(king)) continue;
      const Bitboard king_path = PathTo(king, castle_king_to[Us][wing]);
      if (king_path & occ & ~SquareBit(rook)) continue;
      // Both pieces lifted: the rook may have shielded a square it is about to leave.
      const Bitboard lifted = occ ^ SquareBit(king) ^ SquareBit(rook);
      Bitboard test = king_path ? king_path : SquareBit(king);
      bool safe = true;
      while (test && safe) safe = !IsAttackedBy<THEM>(pos, PopFirstSquare(test), lifted);
      if (!safe) continue;
      out->move = static_cast<Move>(castle_bit[Us][wing]);
      ++out;
    }
  }

  Bitboard to_set = king_attacks[king] & ~occ;
  if (to_set) {
    const Bitboard lifted = occ ^ SquareBit(king);
    const Move base = MakeMove(king, 0, KING);
    while (to_set) {
      const int to = PopFirstSquare(to_set);
      if (!IsAttackedBy<THEM>(pos, to, lifted)) {
        out->move = base | static_cast<Move>(to);
        ++out;
      }
    }
  }
  return out;
}

template <int Us>
MoveEntry* QuietMoves(MoveEntry* out, const Position* pos, Bitboard pinned) {
  out = PawnPushes<Us>(out, pos, pinned);
  out = PieceQuiets<KNIGHT>(out, pos, Us, pinned);
  out = PieceQuiets<BISHOP>(out, pos, Us, pinned);
  out = PieceQuiets<ROOK>(out, pos, Us, pinned);
  out = PieceQuiets<QUEEN>(out, pos, Us, pinned);
  return KingQuiets<Us>(out, pos);
}

// Captures then quiet moves, exactly as the two stages one after the other, with each
// piece's reach computed once.
template <int Us>
MoveEntry* CapturesAndQuietMoves(MoveEntry* out, const Position* pos, Bitboard pinned) {
  PieceReaches keep;
  out = Captures<Us>(out, pos, pinned, &keep);
  out = PawnPushes<Us>(out, pos, pinned);
  for (int i = 0; i < keep.count; ++i) out = AddQuiets(out, keep.base[i], keep.reach[i]);
  return KingQuiets<Us>(out, pos);
}

template <int Us>
MoveEntry* Evasions(MoveEntry* out, const Position* pos, Bitboard pinned) {
  constexpr int THEM = Us ^ 1;
  const Bitboard occ = pos->occupied;
  const int king = pos->king_square[Us];
  const Bitboard checkers = AttackersTo(THEM, king, pos);

  // King captures, the king lifted so that it cannot hide behind itself.
  const Bitboard lifted = occ ^ SquareBit(king);
  Bitboard to_set = king_attacks[king] & pos->pieces[THEM][0];
  while (to_set) {
    const int to = PopFirstSquare(to_set);
    if (!IsAttackedBy<THEM>(pos, to, lifted)) {
      out->move = MakeMove(king, to, KING, pos->board[to]);
      ++out;
    }
  }

  if (checkers && !(checkers & (checkers - 1))) {
    const int checker = FindFirstSquare(checkers);
    const int captured = pos->board[checker];

    // Captures of the checker by pieces other than the king. A pinned piece never helps:
    // it would stay pinned, or the checker would be the pinner and give no check.
    Bitboard from_set = AttackersTo(Us, checker, pos) & ~pinned & ~SquareBit(king);
    while (from_set) {
      const int from = PopFirstSquare(from_set);
      const int moving = pos->board[from];
      if (moving == PAWN && (SquareBit(checker) & PROMOTION_RANK<Us>)) {
        out = AddPromotions(out, from, checker, captured);
      } else {
        out->move = MakeMove(from, checker, moving, captured);
        ++out;
      }
    }

    // En passant removes a checking pawn that has just made its double push.
    const int ep = pos->ep_square;
    if (ep != NO_SQUARE && captured == PAWN && checker == ep + pawn_behind[Us]) {
      from_set = pawn_attacks[ep][THEM] & pos->pieces[Us][PAWN] & ~pinned;
      while (from_set) {
        out->move = MakeMove(PopFirstSquare(from_set), ep, PAWN);
        ++out;
      }
    }

    // Interpositions: the squares between checker and king ascending, each one's blockers
    // ascending.
    Bitboard between = SquaresBetween(checker, king);
    while (between) {
      const int to = PopFirstSquare(between);
      from_set = CalculateInterposers(Us, to, pos) & ~pinned;
      while (from_set) {
        const int from = PopFirstSquare(from_set);
        const int moving = pos->board[from];
        if (moving != PAWN) {
          out->move = MakeMove(from, to, moving);
          ++out;
        } else if (SquareBit(to) & PROMOTION_RANK<Us>) {
          out = AddPromotions(out, from, to, 0);
        } else if (to == from + 2 * PUSH<Us>) {
          const Move m = MakeMove(from, to, PAWN);
          out->move = (pawn_attacks[from + PUSH<Us>][Us] & pos->pieces[THEM][PAWN]) ? DoublePush(pos, m, from + PUSH<Us>) : m;
          ++out;
        } else {
          out->move = MakeMove(from, to, PAWN);
          ++out;
        }
      }
    }
  }

  // Castling is skipped there because the side is in check.
  return KingQuiets<Us>(out, pos);
}

}  // namespace

void GenerateCaptures(MoveList* list) {
  list->end = list->pos->side_to_move == WHITE ? Captures<WHITE>(list->end, list->pos, list->pinned, nullptr)
                                               : Captures<BLACK>(list->end, list->pos, list->pinned, nullptr);
}

void GenerateQuietMoves(MoveList* list) {
  list->end = list->pos->side_to_move == WHITE ? QuietMoves<WHITE>(list->end, list->pos, list->pinned)
                                               : QuietMoves<BLACK>(list->end, list->pos, list->pinned);
}

void GenerateCapturesAndQuietMoves(MoveList* list) {
  list->end = list->pos->side_to_move == WHITE ? CapturesAndQuietMoves<WHITE>(list->end, list->pos, list->pinned)
                                               : CapturesAndQuietMoves<BLACK>(list->end, list->pos, list->pinned);
}

void GeneratePawnPushes(MoveList* list) {
  list->end = list->pos->side_to_move == WHITE ? PawnPushes<WHITE>(list->end, list->pos, list->pinned)
                                               : PawnPushes<BLACK>(list->end, list->pos, list->pinned);
}

void GenerateKingQuietMoves(MoveList* list) {
  list->end = list->pos->side_to_move == WHITE ? KingQuiets<WHITE>(list->end, list->pos)
                                               : KingQuiets<BLACK>(list->end, list->pos);
}

void GenerateEvasions(MoveList* list) {
  list->end = list->pos->side_to_move == WHITE ? Evasions<WHITE>(list->end, list->pos, list->pinned)
                                               : Evasions<BLACK>(list->end, list->pos, list->pinned);
}
