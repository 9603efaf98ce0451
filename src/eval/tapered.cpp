#include "eval/tapered.h"

#include <array>
#include <cstring>

#include "board/attacks.h"
#include "board/position.h"
#include "core/bitops.h"
#include "eval/endgame.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tuned_weights.h"

namespace {

constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAull;
// A danger sum beyond this is a lost king anyway; the cap keeps its square inside a Score half.
constexpr int DANGER_CAP = 4000;
// End-game scales of the drawish endings.
constexpr int SCALE_OPPOSITE_BISHOPS = 32;
constexpr int SCALE_NO_PAWNS_MINOR_AHEAD = 16;
// The side ahead with few pawns of its own: SCALE_NO_PAWNS, and SCALE_PER_PAWN more per pawn.
constexpr int SCALE_NO_PAWNS = 8;
constexpr int SCALE_PER_PAWN = 24;

constexpr int Max(int a, int b) { return a > b ? a : b; }
constexpr int Abs(int x) { return x < 0 ? -x : x; }
constexpr int Distance(int a, int b) { return Max(Abs(FileOf(a) - FileOf(b)), Abs(RankOf(a) - RankOf(b))); }

template <int C>
constexpr int RelativeRank(int s) {
  return C == WHITE ? RankOf(s) : 7 - RankOf(s);
}
template <int C>
constexpr Bitboard Forward(Bitboard b) {
  return C == WHITE ? b << 8 : b >> 8;
}
// The squares in front of each pawn of b up to the last rank.
template <int C>
constexpr Bitboard FrontSpan(Bitboard b) {
  return C == WHITE ? FillNorth(b << 8) : FillSouth(b >> 8);
}
template <int C>
constexpr Bitboard PawnAttacks(Bitboard p) {
  return C == WHITE ? ((p & ~FILE_H) << 9) | ((p & ~FILE_A) << 7) : ((p & ~FILE_A) >> 9) | ((p & ~FILE_H) >> 7);
}
// The square of b nearest side C's first rank.
template <int C>
inline int NearestToOwnSide(Bitboard b) {
  return C == WHITE ? FindFirstSquare(b) : FindLastSquare(b);
}
// The table folds the board onto the a-d files: one value serves a square and its mirror.
template <int C>
constexpr int PstIndex(int type, int s) {
  const int f = FileOf(s);
  return W(W_PST, (type - 1) * 32 + RelativeRank<C>(s) * 4 + (f < 4 ? f : 7 - f));
}
constexpr int MobilityBlock(int type) {
  return type == KNIGHT ? W(W_MOBILITY_KNIGHT)
         : type == BISHOP ? W(W_MOBILITY_BISHOP)
         : type == ROOK   ? W(W_MOBILITY_ROOK)
                          : W(W_MOBILITY_QUEEN);
}

// The own pawns that shelter a king: its file and the two beside it, one and two ranks ahead.
constexpr auto shelter_masks = [] {
  std::array<std::array<Bitboard, 64>, 2> t{};
  for (int s = 0; s < 64; ++s) {
    const int f = FileOf(s), r = RankOf(s);
    for (int df = -1; df <= 1; ++df)
      for (int dr = 1; dr <= 2; ++dr) {
        const int x = f + df;
        if (x < 0 || x > 7) continue;
        if (r + dr <= 7) t[WHITE][s] |= SquareBit((r + dr) * 8 + x);
        if (r - dr >= 0) t[BLACK][s] |= SquareBit((r - dr) * 8 + x);
      }
  }
  return t;
}();

// Material and piece-square weight of each piece on each square, signed for its colour:
// one load per piece.
constexpr auto psq = [] {
  std::array<std::array<std::array<Score, 64>, 7>, 2> t{};
  for (int type = PAWN; type <= KING; ++type)
    for (int s = 0; s < 64; ++s) {
      const Score material = type == KING ? 0 : eval_weights[W(W_PIECE_VALUE, type - 1)];
      t[WHITE][type][s] = material + eval_weights[PstIndex<WHITE>(type, s)];
      t[BLACK][type][s] = -(material + eval_weights[PstIndex<BLACK>(type, s)]);
    }
  return t;
}();

// The squares at each king-step distance from a square, 0 .. 7.
constexpr auto distance_rings = [] {
  std::array<std::array<Bitboard, 8>, 64> t{};
  for (int s = 0; s < 64; ++s)
    for (int x = 0; x < 64; ++x) t[s][Distance(s, x)] |= SquareBit(x);
  return t;
}();

constexpr Bitboard CENTRE = SquareBit(D4) | SquareBit(E4) | SquareBit(D5) | SquareBit(E5);

static_assert(PstIndex<WHITE>(KNIGHT, G1) == PstIndex<BLACK>(KNIGHT, B8));
static_assert(distance_rings[A1][7] & SquareBit(H8));
static_assert(shelter_masks[WHITE][G1] == 0x0000000000E0E000ull);

// The weighted sum as White's pair, and the king-danger units of each king.
struct ScoreSum {
  Score score = 0;
  int32_t danger[2] = {0, 0};

  template <int C>
  void Add(int index, int n = 1) {
    score += (C == WHITE ? n : -n) * eval_weights[index];
  }
  template <int C>
  void Danger(int index, int n) {
    danger[C] += n * eval_weights[index];
  }
  template <int C, int TYPE>
  void Piece(int s) {
    score += psq[C][TYPE][s];
  }
  template <int C>
  void Pawns(Bitboard pawns) {
    while (pawns) score += psq[C][PAWN][PopFirstSquare(pawns)];
  }
};

// The same sums, and the count of every weight for the tuner.
struct TraceSum : ScoreSum {
  EvalTrace* trace;

  template <int C>
  void Add(int index, int n = 1) {
    ScoreSum::Add<C>(index, n);
    trace->coef[index] = static_cast<int16_t>(trace->coef[index] + (C == WHITE ? n : -n));
  }
  template <int C>
  void Danger(int index, int n) {
    ScoreSum::Danger<C>(index, n);
    trace->danger[C][index - KD_FIRST] = static_cast<int16_t>(trace->danger[C][index - KD_FIRST] + n);
  }
  template <int C, int TYPE>
  void Piece(int s) {
    if (TYPE != KING) Add<C>(W(W_PIECE_VALUE, TYPE - 1));
    Add<C>(PstIndex<C>(TYPE, s));
  }
  template <int C>
  void Pawns(Bitboard pawns) {
    while (pawns) Piece<C, PAWN>(PopFirstSquare(pawns));
  }
};

template <int C, class Sum>
void PawnTerms(const Position* pos, const PawnInfo& info, Sum& sum) {
  constexpr int THEM = C ^ 1;
  const Bitboard own = pos->pieces[C][PAWN];
  const Bitboard own_attacks = PawnAttacks<C>(own);
  const Bitboard enemy_attacks = PawnAttacks<THEM>(pos->pieces[THEM][PAWN]);
  const Bitboard passed = C == WHITE ? info.passed_white : info.passed_black;
  const Bitboard weak = C == WHITE ? info.weak_white : info.weak_black;
  sum.template Pawns<C>(own);

  const int files = FileSet(own);
  const Bitboard isolated = own & FilesOf(files & ~((files << 1) | (files >> 1)));
  // Backward: no pawn can come to its defence, and an enemy pawn holds the square in front.
  const Bitboard backward = weak & ~isolated & Forward<THEM>(enemy_attacks);
  // Doubled: the pawns with another of their own in front.
  const Bitboard doubled = own & FrontSpan<THEM>(own);
  const Bitboard phalanx = own & (((own & ~FILE_A) >> 1) | ((own & ~FILE_H) << 1));
  // Weak pawns with no enemy pawn ahead on their file are targets for its rooks.
  const Bitboard unopposed = own & ~FrontSpan<THEM>(pos->pieces[THEM][PAWN]);
  if (const int n = CountSquares((isolated | backward) & unopposed)) sum.template Add<C>(W(W_PAWN_WEAK_UNOPPOSED), n);
  if (isolated) sum.template Add<C>(W(W_PAWN_ISOLATED), CountSquares(isolated));
  if (backward) sum.template Add<C>(W(W_PAWN_BACKWARD), CountSquares(backward));
  if (doubled) sum.template Add<C>(W(W_PAWN_DOUBLED), CountSquares(doubled));
  for (Bitboard b = own & (own_attacks | phalanx); b;) sum.template Add<C>(W(W_PAWN_CONNECTED, RelativeRank<C>(PopFirstSquare(b))));
  for (Bitboard b = passed; b;) sum.template Add<C>(W(W_PASSED, RelativeRank<C>(PopFirstSquare(b))));
}

// Attack maps of both sides, filled piece by piece, and what reached each king's zone.
struct AttackMaps {
  Bitboard by[2][7];  // by[c][type]: squares the pieces of that type attack
  Bitboard all[2];
  Bitboard zone[2];
  int zone_attackers[2][7];  // [king's side][attacker type]
  int zone_hits[2];
};

// Every field is written once, by plain stores, before it is read: a memset's wide stores
// would stall the narrow loads that follow.
template <int C, int TYPE, class Sum>
void PieceTerms(const Position* pos, const PawnInfo& info, Bitboard mobility_area, AttackMaps& m, Sum& sum) {
  constexpr int THEM = C ^ 1;
  const Bitboard occ = pos->occupied;
  const Bitboard zone = m.zone[THEM];
  Bitboard attacks = 0;
  int attackers = 0;
  int hits = 0;
  // A minor piece there can be driven off by nothing cheaper than a piece: squares of ranks
  // 4 to 6 that an own pawn defends and no enemy pawn reaches as it advances.
  Bitboard outposts = 0;
  if constexpr (TYPE == KNIGHT || TYPE == BISHOP) {
    constexpr Bitboard RANKS_4_TO_6 = C == WHITE ? 0x0000FFFFFF000000ull : 0x000000FFFFFF0000ull;
    const Bitboard enemy = pos->pieces[THEM][PAWN];
    outposts = RANKS_4_TO_6 & PawnAttacks<C>(pos->pieces[C][PAWN]) & ~PawnAttacks<THEM>(enemy | FrontSpan<THEM>(enemy));
  }
  // Knights gain from closed positions with many pawns, rooks from open files with few: the
  // term is linear in the own pawns, its sign the tuner's.
  const int own_pawns = TYPE == KNIGHT || TYPE == ROOK ? CountSquares(pos->pieces[C][PAWN]) : 0;
  for (Bitboard b = pos->pieces[C][TYPE]; b;) {
    const int s = PopFirstSquare(b);
    Bitboard a;
    if constexpr (TYPE == KNIGHT)
      a = knight_attacks[s];
    else if constexpr (TYPE == BISHOP)
      a = BishopAttacks(s, occ);
    else if constexpr (TYPE == ROOK)
      a = RookAttacks(s, occ);
    else
      a = QueenAttacks(s, occ);
    sum.template Piece<C, TYPE>(s);
    sum.template Add<C>(MobilityBlock(TYPE) + CountSquares(a & mobility_area));
    if constexpr (TYPE == KNIGHT || TYPE == BISHOP) {
      if (SquareBit(s) & outposts) sum.template Add<C>(W(W_OUTPOST, TYPE == KNIGHT ? 0 : 1));
      if (Forward<C>(SquareBit(s)) & (pos->pieces[WHITE][PAWN] | pos->pieces[BLACK][PAWN]))
        sum.template Add<C>(W(W_MINOR_BEHIND_PAWN));
      sum.template Add<C>(W(W_KING_PROTECTOR, TYPE == KNIGHT ? 0 : 1), Distance(s, pos->king_square[C]));
    }
    if constexpr (TYPE == KNIGHT || TYPE == ROOK)
      if (own_pawns) sum.template Add<C>(W(W_PIECE_PAWNS, TYPE == KNIGHT ? 0 : 1), own_pawns);
    if constexpr (TYPE == BISHOP) {
      // Own pawns on the bishop's colour block it and leave the other colour's squares weak.
      if (const int n = CountSquares(pos->pieces[C][PAWN] & (SquareBit(s) & LIGHT_SQUARES ? LIGHT_SQUARES : ~LIGHT_SQUARES)))
        sum.template Add<C>(W(W_BISHOP_PAWNS), n);
      // On a long diagonal that pawns leave open, a bishop bears on the centre and beyond.
      const Bitboard centre_seen = BishopAttacks(s, pos->pieces[WHITE][PAWN] | pos->pieces[BLACK][PAWN]) & CENTRE;
      if (centre_seen & (centre_seen - 1)) sum.template Add<C>(W(W_BISHOP_LONG_DIAGONAL));
    }
    attacks |= a;
    if (a & zone) {
      ++attackers;
      hits += CountSquares(a & zone);
    }
    if constexpr (TYPE == ROOK) {
      const Bitboard bit = SquareBit(s);
      if (bit & info.open_files)
        sum.template Add<C>(W(W_ROOK_OPEN));
      else if (bit & (C == WHITE ? info.half_open_white : info.half_open_black))
        sum.template Add<C>(W(W_ROOK_SEMI_OPEN));
      constexpr Bitboard SEVENTH = C == WHITE ? RANK_8 >> 8 : RANK_1 << 8;
      if ((bit & SEVENTH) && ((pos->pieces[THEM][PAWN] & SEVENTH) || RelativeRank<C>(pos->king_square[THEM]) == 7))
        sum.template Add<C>(W(W_ROOK_SEVENTH));
      if ((FILE_A << FileOf(s)) & pos->pieces[THEM][QUEEN]) sum.template Add<C>(W(W_ROOK_QUEEN_FILE));
    }
  }
  m.by[C][TYPE] = attacks;
  m.all[C] |= attacks;
  m.zone_attackers[THEM][TYPE] = attackers;
  m.zone_hits[THEM] += hits;
}

// Danger to the king of side K from the pieces of the other side.
template <int K, class Sum>
void KingDanger(const Position* pos, const AttackMaps& m, Sum& sum) {
  constexpr int A = K ^ 1;
  const int* attackers = m.zone_attackers[K];
  // One piece alone seldom mates; the sum starts with the second attacker.
  if (attackers[KNIGHT] + attackers[BISHOP] + attackers[ROOK] + attackers[QUEEN] < 2) return;
  for (int t = KNIGHT; t <= QUEEN; ++t)
    if (attackers[t]) sum.template Danger<K>(W(W_KD_ATTACKER, t - KNIGHT), attackers[t]);
  sum.template Danger<K>(W(W_KD_ZONE_HITS), m.zone_hits[K]);

  const int k = pos->king_square[K];
  const Bitboard occ = pos->occupied;
  const Bitboard safe = ~m.all[K] & ~pos->pieces[A][0];
  const Bitboard diagonal = BishopAttacks(k, occ) & safe;
  const Bitboard straight = RookAttacks(k, occ) & safe;
  const int checks[4] = {CountSquares(knight_attacks[k] & safe & m.by[A][KNIGHT]),
                         CountSquares(diagonal & m.by[A][BISHOP]), CountSquares(straight & m.by[A][ROOK]),
                         CountSquares((diagonal | straight) & m.by[A][QUEEN])};
  for (int t = 0; t < 4; ++t)
    if (checks[t]) sum.template Danger<K>(W(W_KD_SAFE_CHECK, t), checks[t]);

  const Bitboard guarded = m.by[K][PAWN] | m.by[K][KNIGHT] | m.by[K][BISHOP] | m.by[K][ROOK] | m.by[K][QUEEN];
  if (const int weak = CountSquares(m.zone[K] & m.all[A] & ~guarded)) sum.template Danger<K>(W(W_KD_WEAK_ZONE), weak);
  if (pos->pieces[A][QUEEN] == 0) sum.template Danger<K>(W(W_KD_NO_QUEEN), 1);
  if (const int shelter = CountSquares(shelter_masks[K][k] & pos->pieces[K][PAWN]))
    sum.template Danger<K>(W(W_KD_SHELTER), shelter);
  sum.template Danger<K>(W(W_KD_BIAS), 1);
}

// The pawns in front of a king, file by file over the three files around it (kept off the
// edge, so that a corner king still counts three): the own pawn nearest the king from its
// rank up shields it, the enemy pawn nearest it is the storm about to open a file.
template <int K, class Sum>
void KingShelter(const Position* pos, Sum& sum) {
  constexpr int A = K ^ 1;
  const int k = pos->king_square[K];
  const int centre = FileOf(k) < 1 ? 1 : FileOf(k) > 6 ? 6 : FileOf(k);
  const Bitboard ahead = K == WHITE ? ~Bitboard{0} << (8 * RankOf(k)) : ~Bitboard{0} >> (8 * (7 - RankOf(k)));
  for (int f = centre - 1; f <= centre + 1; ++f) {
    const Bitboard file = (FILE_A << f) & ahead;
    const Bitboard own = pos->pieces[K][PAWN] & file;
    const Bitboard enemy = pos->pieces[A][PAWN] & file;
    sum.template Add<K>(W(W_KING_SHELTER, own ? RelativeRank<K>(NearestToOwnSide<K>(own)) : 0));
    sum.template Add<K>(W(W_KING_STORM, enemy ? RelativeRank<K>(NearestToOwnSide<K>(enemy)) : 0));
  }
}

// Pieces of side V that side A attacks with a pawn, or with a lesser or equal piece where the
// victim is worth more or stands undefended.
template <int A, class Sum>
void Threats(const Position* pos, const AttackMaps& m, Sum& sum) {
  constexpr int V = A ^ 1;
  const Bitboard* victims = pos->pieces[V];
  const Bitboard undefended = ~m.all[V];
  const Bitboard pieces = victims[0] & ~victims[PAWN] & ~victims[KING];
  const Bitboard by_minor = m.by[A][KNIGHT] | m.by[A][BISHOP];
  const Bitboard loose = victims[0] & ~victims[KING] & undefended;
  if (const int n = CountSquares(loose & m.all[A])) sum.template Add<A>(W(W_HANGING), n);
  if (const int n = CountSquares(loose & m.by[A][KING])) sum.template Add<A>(W(W_THREAT_BY_KING), n);
  // Most positions have no threat at all: one test each before the count by victim.
  if (pieces & m.by[A][PAWN])
    for (int t = KNIGHT; t <= QUEEN; ++t)
      if (const int n = CountSquares(victims[t] & m.by[A][PAWN])) sum.template Add<A>(W(W_THREAT_BY_PAWN, t - 1), n);
  const Bitboard minor_targets = (victims[ROOK] | victims[QUEEN] | (victims[0] & undefended)) & ~victims[KING];
  if (minor_targets & by_minor)
    for (int t = PAWN; t <= QUEEN; ++t)
      if (const int n = CountSquares(victims[t] & by_minor & (t >= ROOK ? ~Bitboard{0} : undefended)))
        sum.template Add<A>(W(W_THREAT_BY_MINOR, t - 1), n);
  // A pawn that can step forward to a square where no enemy pawn takes it and the enemy does
  // not hold it unopposed, and from there attack a piece.
  constexpr Bitboard THIRD = A == WHITE ? RANK_1 << 16 : RANK_8 >> 16;
  const Bitboard empty = ~pos->occupied;
  Bitboard push = Forward<A>(pos->pieces[A][PAWN]) & empty;
  push |= Forward<A>(push & THIRD) & empty;
  push &= ~m.by[V][PAWN] & (m.all[A] | ~m.all[V]);
  if (const int n = CountSquares(PawnAttacks<A>(push) & pieces)) sum.template Add<A>(W(W_THREAT_BY_PUSH), n);
  const Bitboard rook_targets = (victims[QUEEN] | (victims[0] & undefended)) & ~victims[KING];
  if (rook_targets & m.by[A][ROOK])
    for (int t = PAWN; t <= QUEEN; ++t)
      if (const int n = CountSquares(victims[t] & m.by[A][ROOK] & (t == QUEEN ? ~Bitboard{0} : undefended)))
        sum.template Add<A>(W(W_THREAT_BY_ROOK, t - 1), n);
}

template <int C, class Sum>
void PassedPawns(const Position* pos, const PawnInfo& info, const AttackMaps& m, Sum& sum) {
  constexpr int THEM = C ^ 1;
  const Bitboard passed = C == WHITE ? info.passed_white : info.passed_black;
  if (passed == 0) return;
  const bool them_pawns_only = (pos->pieces[THEM][0] & ~pos->pieces[THEM][PAWN] & ~pos->pieces[THEM][KING]) == 0;
  const int own_king = pos->king_square[C];
  const int enemy_king = pos->king_square[THEM];
  for (Bitboard b = passed; b;) {
    const int s = PopFirstSquare(b);
    const int r = RelativeRank<C>(s);
    const int stop = C == WHITE ? s + 8 : s - 8;
    const Bitboard path = FrontSpan<C>(SquareBit(s));
    sum.template Add<C>(W(W_PASSED_KING_OWN, r), Distance(own_king, stop));
    sum.template Add<C>(W(W_PASSED_KING_ENEMY, r), Distance(enemy_king, stop));
    // A rook behind a passed pawn gains scope as the pawn advances: the own one pushes it,
    // the enemy one holds it back from behind.
    if (const Bitboard back = RookAttacks(s, pos->occupied) & FrontSpan<THEM>(SquareBit(s)) & (pos->pieces[WHITE][ROOK] | pos->pieces[BLACK][ROOK]))
      sum.template Add<C>(W(W_ROOK_BEHIND_PASSED, back & pos->pieces[C][ROOK] ? 0 : 1));
    if (path & pos->occupied) continue;
    sum.template Add<C>(W(W_PASSED_FREE, r));
    if ((path & m.all[THEM]) == 0) sum.template Add<C>(W(W_PASSED_SAFE, r));
    if (them_pawns_only) {
      // The rule of the square: the king catches the pawn only from within reach of the
      // promotion square, one step more when it moves first. From its second rank the
      // pawn saves a move by its double step.
      const int promotion = C == WHITE ? 56 + FileOf(s) : FileOf(s);
      const int pawn_moves = 7 - r - (r == 1);
      const int king_moves = Distance(enemy_king, promotion) - (pos->side_to_move == THEM);
      if (king_moves > pawn_moves) sum.template Add<C>(W(W_PASSED_UNSTOPPABLE));
    }
  }
}

// The king among the pawns: its distance to the nearest one, which counts in the ending, and
// a wing without pawns, where no pawn shelters it and none of its own can advance.
template <int C, class Sum>
void KingPawns(const Position* pos, Sum& sum) {
  const Bitboard pawns = pos->pieces[WHITE][PAWN] | pos->pieces[BLACK][PAWN];
  if (pawns == 0) return;
  const int k = pos->king_square[C];
  int d = 1;
  while ((distance_rings[k][d] & pawns) == 0) ++d;
  sum.template Add<C>(W(W_KING_PAWN_DISTANCE), d);
  // The king's wing: its file and two on either side, within the board.
  if ((pawns & FilesOf((0x1F << FileOf(k)) >> 2)) == 0) sum.template Add<C>(W(W_PAWNLESS_FLANK));
}

// How much of the end-game half counts when side strong leads there.
int EndgameScale(const Position* pos, int strong) {
  const int weak = strong ^ 1;
  const Bitboard* s = pos->pieces[strong];
  const Bitboard* w = pos->pieces[weak];
  // Without pawns, a minor piece more is seldom enough to win.
  if (s[PAWN] == 0) {
    const int weak_pieces = pos->material[weak] - piece_value[PAWN] * CountSquares(w[PAWN]);
    if (pos->material[strong] - weak_pieces <= piece_value[BISHOP]) return SCALE_NO_PAWNS_MINOR_AHEAD;
  }
  if ((s[KNIGHT] | s[ROOK] | s[QUEEN] | w[KNIGHT] | w[ROOK] | w[QUEEN]) == 0 && CountSquares(s[BISHOP]) == 1 &&
      CountSquares(w[BISHOP]) == 1 && ((s[BISHOP] & LIGHT_SQUARES) != 0) != ((w[BISHOP] & LIGHT_SQUARES) != 0))
    return SCALE_OPPOSITE_BISHOPS;
  // Each pawn is a way to win: short of a few, the lead is worth less.
  const int by_pawns = SCALE_NO_PAWNS + SCALE_PER_PAWN * CountSquares(s[PAWN]);
  return by_pawns < SCALE_NORMAL ? by_pawns : SCALE_NORMAL;
}

template <int K>
void AddDanger(ScoreSum& sum) {
  const int d = sum.danger[K] < DANGER_CAP ? sum.danger[K] : DANGER_CAP;
  if (d > 0) sum.score -= (K == WHITE ? 1 : -1) * S(d * d / KD_MG_DIVISOR, d / KD_EG_DIVISOR);
}

// Everything but the pawn terms, added to sum; then the blend. White's score.
template <class Sum>
int32_t PieceTermsAndBlend(const Position* pos, const PawnInfo& info, Sum& sum, int* phase_out, int* mg_out,
                           int* eg_out) {
  AttackMaps m;
  const Bitboard w_pawns = pos->pieces[WHITE][PAWN];
  const Bitboard b_pawns = pos->pieces[BLACK][PAWN];
  const int wk = pos->king_square[WHITE];
  const int bk = pos->king_square[BLACK];
  m.by[WHITE][PAWN] = PawnAttacks<WHITE>(w_pawns);
  m.by[BLACK][PAWN] = PawnAttacks<BLACK>(b_pawns);
  m.by[WHITE][KING] = king_attacks[wk];
  m.by[BLACK][KING] = king_attacks[bk];
  m.all[WHITE] = m.by[WHITE][PAWN] | m.by[WHITE][KING];
  m.all[BLACK] = m.by[BLACK][PAWN] | m.by[BLACK][KING];
  // The zone: the king's square and its neighbours, and the rank in front of them.
  const Bitboard wz = king_attacks[wk] | SquareBit(wk);
  const Bitboard bz = king_attacks[bk] | SquareBit(bk);
  m.zone[WHITE] = wz | Forward<WHITE>(wz);
  m.zone[BLACK] = bz | Forward<BLACK>(bz);
  m.zone_hits[WHITE] = m.zone_hits[BLACK] = 0;

  sum.template Piece<WHITE, KING>(wk);
  sum.template Piece<BLACK, KING>(bk);

  // Mobility counts the squares neither held by an enemy pawn nor blocked by an own pawn or the king.
  const Bitboard w_area = ~(w_pawns | pos->pieces[WHITE][KING] | m.by[BLACK][PAWN]);
  const Bitboard b_area = ~(b_pawns | pos->pieces[BLACK][KING] | m.by[WHITE][PAWN]);
  PieceTerms<WHITE, KNIGHT>(pos, info, w_area, m, sum);
  PieceTerms<WHITE, BISHOP>(pos, info, w_area, m, sum);
  PieceTerms<WHITE, ROOK>(pos, info, w_area, m, sum);
  PieceTerms<WHITE, QUEEN>(pos, info, w_area, m, sum);
  PieceTerms<BLACK, KNIGHT>(pos, info, b_area, m, sum);
  PieceTerms<BLACK, BISHOP>(pos, info, b_area, m, sum);
  PieceTerms<BLACK, ROOK>(pos, info, b_area, m, sum);
  PieceTerms<BLACK, QUEEN>(pos, info, b_area, m, sum);

  const Bitboard wb = pos->pieces[WHITE][BISHOP];
  const Bitboard bb = pos->pieces[BLACK][BISHOP];
  if ((wb & LIGHT_SQUARES) && (wb & ~LIGHT_SQUARES)) sum.template Add<WHITE>(W(W_BISHOP_PAIR));
  if ((bb & LIGHT_SQUARES) && (bb & ~LIGHT_SQUARES)) sum.template Add<BLACK>(W(W_BISHOP_PAIR));

  KingDanger<WHITE>(pos, m, sum);
  KingDanger<BLACK>(pos, m, sum);
  KingShelter<WHITE>(pos, sum);
  KingShelter<BLACK>(pos, sum);
  Threats<WHITE>(pos, m, sum);
  Threats<BLACK>(pos, m, sum);
  PassedPawns<WHITE>(pos, info, m, sum);
  PassedPawns<BLACK>(pos, info, m, sum);
  KingPawns<WHITE>(pos, sum);
  KingPawns<BLACK>(pos, sum);
  if (pos->side_to_move == WHITE)
    sum.template Add<WHITE>(W(W_TEMPO));
  else
    sum.template Add<BLACK>(W(W_TEMPO));

  AddDanger<WHITE>(sum);
  AddDanger<BLACK>(sum);
  const int mg = MgOf(sum.score);
  const int eg = EgOf(sum.score);
  const int phase = GamePhase(pos);
  const int scale = EndgameScale(pos, eg > 0 ? WHITE : BLACK);
  *phase_out = phase;
  *mg_out = mg;
  *eg_out = eg;
  return (mg * phase * SCALE_NORMAL + eg * scale * (PHASE_MAX - phase)) / (PHASE_MAX * SCALE_NORMAL);
}

}  // namespace

int GamePhase(const Position* pos) {
  int phase = 0;
  for (int t = KNIGHT; t <= QUEEN; ++t)
    phase += phase_weight[t] * CountSquares(pos->pieces[WHITE][t] | pos->pieces[BLACK][t]);
  return phase < PHASE_MAX ? phase : PHASE_MAX;
}

void ComputeTaperedPawnInfo(const Position* pos, PawnInfo* info) {
  ComputePawnInfo(pos, info);
  ScoreSum sum;
  PawnTerms<WHITE>(pos, *info, sum);
  PawnTerms<BLACK>(pos, *info, sum);
  info->tapered_score = sum.score;
}

const PawnInfo* GetTaperedPawnInfo(PawnCache* cache, const Position* pos, EvalCounters* counters) {
  bool hit;
  PawnInfo* info = PawnCacheSlot(cache, pos, counters, &hit);
  if (!hit) ComputeTaperedPawnInfo(pos, info);
  return info;
}

int32_t EvaluateTaperedAndStore(const EvalContext& ctx) {
  const Position* pos = ctx.pos;
  int32_t s;
  int32_t drive = 0;
  if (BareKingWin(pos, &s)) {
    // Scored apart from the weights.
  } else if (BareKingEnding(pos, &drive) == BARE_KING_DRAW) {
    s = 0;
  } else {
    const PawnInfo* info = GetTaperedPawnInfo(ctx.pawn_cache, pos, ctx.counters);
    ScoreSum sum;
    sum.score = info->tapered_score;
    int phase, mg, eg;
    s = PieceTermsAndBlend(pos, *info, sum, &phase, &mg, &eg) + drive;
  }
  EvalCacheStore(ctx.eval_cache, pos, s);
  return pos->side_to_move == WHITE ? s : -s;
}

void TraceTapered(const Position* pos, EvalTrace* trace) {
  std::memset(trace, 0, sizeof *trace);
  int32_t drive = 0;
  int32_t won = 0;
  const bool win = BareKingWin(pos, &won);
  trace->bare_king = win || BareKingEnding(pos, &drive) != NOT_BARE_KING;
  PawnInfo info;
  ComputePawnInfo(pos, &info);
  TraceSum sum;
  sum.trace = trace;
  PawnTerms<WHITE>(pos, info, sum);
  PawnTerms<BLACK>(pos, info, sum);
  trace->score = PieceTermsAndBlend(pos, info, sum, &trace->phase, &trace->mg, &trace->eg);
  trace->scale[WHITE] = EndgameScale(pos, WHITE);
  trace->scale[BLACK] = EndgameScale(pos, BLACK);
  if (win)
    trace->score = won;
  else if (trace->bare_king)
    trace->score = BareKingEnding(pos, &drive) == BARE_KING_DRAW ? 0 : trace->score + drive;
}
