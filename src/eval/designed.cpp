#include "eval/endgame.h"
#include "eval/designed.h"

#include <array>

#include "board/attacks.h"
#include "core/bitops.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"

// Squares whose rank index has bit 2, bit 1 or bit 0 set: three popcounts sum the ranks of a set.
static constexpr Bitboard RANK_BIT_2 = 0xFFFFFFFF00000000ull;
static constexpr Bitboard RANK_BIT_1 = 0xFFFF0000FFFF0000ull;
static constexpr Bitboard RANK_BIT_0 = 0xFF00FF00FF00FF00ull;

// Both windows inside this leave room for the lazy exit; a window that covers both mate
// ranges always gets the full evaluation.
static constexpr int32_t LAZY_WINDOW_LIMIT = 29935;
static constexpr int32_t LAZY_MARGIN = 315;

// King shelter squares of White (first half) and Black (second half, mirrored).
static constexpr auto king_placement = [] {
  constexpr int white_ranks[3][8] = {{5, 6, 3, 2, 2, 3, 6, 5}, {4, 2, 1, 1, 1, 1, 2, 4}, {1, 0, 0, 0, 0, 0, 0, 1}};
  std::array<int, 128> t{};
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 8; ++f) t[r * 8 + f] = white_ranks[r][f];
  for (int s = 0; s < 64; ++s) t[64 + s] = t[s ^ 56];
  return t;
}();

static_assert(king_placement[G1] == 6 && king_placement[64 + G8] == 6 && king_placement[64 + G1] == 0);

static inline int RankSum(Bitboard b) {
  return 4 * CountSquares(b & RANK_BIT_2) + 2 * CountSquares(b & RANK_BIT_1) + CountSquares(b & RANK_BIT_0);
}

static inline int32_t ForSideToMove(const Position* pos, int32_t white_score) {
  return pos->side_to_move == WHITE ? white_score : -white_score;
}

int32_t EvaluateDesigned(const EvalContext& ctx, int32_t alpha, int32_t beta) {
  const Position* pos = ctx.pos;
  EvalCounters* stats = ctx.counters;
  ++stats->eval_calls;

  // Lazy exit on material alone, unless the window covers both mate ranges.
  const int32_t material_score = pos->material[WHITE] - pos->material[BLACK];
  if (alpha >= -LAZY_WINDOW_LIMIT || beta <= LAZY_WINDOW_LIMIT) {
    const int32_t m = ForSideToMove(pos, material_score);
    if (m + LAZY_MARGIN < alpha || m - LAZY_MARGIN > beta) return m;
  }

  int32_t cached;
  if (EvalCacheQuery(ctx.eval_cache, pos, &cached)) {
    ++stats->eval_cache_hits;
    return ForSideToMove(pos, cached);
  }

  int32_t s;
  const BareKing bare = BareKingEnding(pos, &s);
  if (bare != NOT_BARE_KING) {
    s = bare == BARE_KING_DRAW ? 0 : material_score + s;
    EvalCacheStore(ctx.eval_cache, pos, s);
    return ForSideToMove(pos, s);
  }

  const Bitboard occ = pos->occupied;
  const Bitboard w_all = pos->pieces[WHITE][0];
  const Bitboard b_all = pos->pieces[BLACK][0];
  const Bitboard w_pawns = pos->pieces[WHITE][PAWN];
  const Bitboard b_pawns = pos->pieces[BLACK][PAWN];
  const Bitboard w_minors = pos->pieces[WHITE][KNIGHT] | pos->pieces[WHITE][BISHOP];
  const Bitboard b_minors = pos->pieces[BLACK][KNIGHT] | pos->pieces[BLACK][BISHOP];
  const Bitboard w_rooks = pos->pieces[WHITE][ROOK];
  const Bitboard b_rooks = pos->pieces[BLACK][ROOK];
  const int w_rook_count = CountSquares(w_rooks);
  const int b_rook_count = CountSquares(b_rooks);
  const int w_bishop_count = CountSquares(pos->pieces[WHITE][BISHOP]);
  const int b_bishop_count = CountSquares(pos->pieces[BLACK][BISHOP]);

  s = material_score + pos->posq[WHITE] - pos->posq[BLACK];
  const PawnInfo* p = GetPawnInfo(ctx.pawn_cache, pos, stats);

  // Rooks on open and half-open files.
  s += 16 * CountSquares(w_rooks & p->open_files) + 8 * CountSquares(w_rooks & p->half_open_white);
  s -= 16 * CountSquares(b_rooks & p->open_files) + 8 * CountSquares(b_rooks & p->half_open_black);

  // Passed pawns by rank, less when blockaded, more with a rook behind them: the
  // occluded fills reach a pawn only through a chain of occupied squares.
  const Bitboard w_rook_north = OccludedFillNorth(w_rooks, occ);
  const Bitboard w_rook_south = OccludedFillSouth(w_rooks, occ);
  const Bitboard b_rook_north = OccludedFillNorth(b_rooks, occ);
  const Bitboard b_rook_south = OccludedFillSouth(b_rooks, occ);
  s += 10 * RankSum(p->passed_white) - 10 * CountSquares((p->passed_white << 8) & b_all);
  s += 10 * CountSquares(w_rook_north & p->passed_white) + 10 * CountSquares(w_rook_south & p->passed_black);
  s += 10 * RankSum(p->passed_black) - 70 * CountSquares(p->passed_black) +
       10 * CountSquares((p->passed_black >> 8) & w_all);
  s -= 10 * CountSquares(b_rook_north & p->passed_white) + 10 * CountSquares(b_rook_south & p->passed_black);

  // Weak pawns on files the opponent has no pawn on, worse with a piece in front;
  // then weak pawns reached by an enemy rook's southward fill (the same fill for both
  // colours, so these two terms are deliberately not mirror images).
  const Bitboard w_weak = p->weak_white & ~p->passed_white & (p->open_files | p->half_open_black);
  s -= 15 * CountSquares(w_weak) + 15 * CountSquares((w_weak << 8) & (b_all & ~b_pawns));
  s -= 10 * CountSquares(b_rook_south & p->weak_white);
  const Bitboard b_weak = p->weak_black & ~p->passed_black & (p->open_files | p->half_open_white);
  s += 15 * CountSquares(b_weak) + 15 * CountSquares((b_weak >> 8) & (w_all & ~w_pawns));
  s += 10 * CountSquares(w_rook_south & p->weak_black);

  // Bishop pair.
  s += 10 * (w_bishop_count == 2) - 10 * (b_bishop_count == 2);

  // Rook against minor pieces (no term for Black's extra rook against one White minor).
  const int rook_diff = w_rook_count - b_rook_count;
  const int minor_diff = CountSquares(b_minors) - CountSquares(w_minors);
  if (rook_diff == 1) {
    if (minor_diff == 2)
      s -= 50;
    else if (minor_diff == 1)
      s += 100;
  } else if (rook_diff == -1 && minor_diff == -2) {
    s += 50;
  }

  // Minor pieces still on their first rank.
  s -= 10 * CountSquares(w_minors & RANK_1);
  s += 10 * CountSquares(b_minors & RANK_8);

  // Bishop mobility: squares attacked that are not the bishop's own side's.
  for (Bitboard b = pos->pieces[WHITE][BISHOP]; b;) s += 2 * CountSquares(BishopAttacks(PopFirstSquare(b), occ) & ~w_all);
  for (Bitboard b = pos->pieces[BLACK][BISHOP]; b;) s -= 2 * CountSquares(BishopAttacks(PopFirstSquare(b), occ) & ~b_all);

  // Two rooks on the back rank kept apart by minor pieces or the king.
  if (w_rook_count == 2 && (w_rooks & ~RANK_1) == 0) {
    Bitboard r = w_rooks;
    const int a = PopFirstSquare(r);
    s -= 2 * CountSquares((w_minors | pos->pieces[WHITE][KING]) & SquaresBetween(a, FindFirstSquare(r)));
  }
  if (b_rook_count == 2 && (b_rooks & ~RANK_8) == 0) {
    Bitboard r = b_rooks;
    const int a = PopFirstSquare(r);
    s += 2 * CountSquares((b_minors | pos->pieces[BLACK][KING]) & SquaresBetween(a, FindFirstSquare(r)));
  }

  // King safety, only while the opponent keeps a queen and a rook. The zone is the
  // square in front of the king and the two it would attack as a pawn; a king on its
  // last rank has nothing in front (the shift drops it off the board).
  if (b_rooks && pos->pieces[BLACK][QUEEN]) {
    const int k = pos->king_square[WHITE];
    const Bitboard z = (SquareBit(k) << 8) | pawn_attacks[k][WHITE];
    s += (5 << CountSquares(z & w_pawns)) - (10 << CountSquares(z & p->open_files)) + 4 * king_placement[k] -
         (5 << CountSquares(z & p->half_open_black));
  }
  if (w_rooks && pos->pieces[WHITE][QUEEN]) {
    const int k = pos->king_square[BLACK];
    const Bitboard z = (SquareBit(k) >> 8) | pawn_attacks[k][BLACK];
    s -= (5 << CountSquares(z & b_pawns)) - (10 << CountSquares(z & p->open_files)) + 4 * king_placement[64 + k] -
         (5 << CountSquares(z & p->half_open_white));
  }

  EvalCacheStore(ctx.eval_cache, pos, s);
  return ForSideToMove(pos, s);
}
