#include "eval/evaluate.h"

#include <array>

#include "board/position.h"
#include "core/bitops.h"
#include "eval/evalcache.h"
#include "eval/tapered.h"
#include "eval/default_eval.h"

// b1, d1, ..., a2, c2, ...: the light squares (a1 is dark). The bishop-and-knight
// ending keys its corner table on whether the bishop stands on one of these.
static constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAull;

static constexpr int EdgeDistance(int x) { return x < 7 - x ? x : 7 - x; }
static constexpr int Abs(int x) { return x < 0 ? -x : x; }

// Distance from the nearest vertical plus nearest horizontal edge: 0 in the corners, 6 in the centre.
static constexpr auto centrality = [] {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = EdgeDistance(FileOf(s)) + EdgeDistance(RankOf(s));
  return t;
}();

// First half: distance from the a1-h8 diagonal; second half: from the a8-h1 diagonal,
// with four squares next to it weighted up.
static constexpr auto corner_distance = [] {
  std::array<int, 128> t{};
  for (int s = 0; s < 64; ++s) {
    t[s] = Abs(FileOf(s) - RankOf(s));
    t[64 + s] = Abs(FileOf(s) - (7 - RankOf(s)));
  }
  t[64 + E2] = 4;
  t[64 + D3] = 5;
  t[64 + C4] = 5;
  t[64 + B5] = 4;
  return t;
}();

static_assert(centrality[A1] == 0 && centrality[D4] == 6 && centrality[H5] == 3);
static_assert(corner_distance[H1] == 7 && corner_distance[64 + A1] == 7 && corner_distance[64 + E2] == 4);

static inline int32_t ForSideToMove(const Position* pos, int32_t white_score) {
  return pos->side_to_move == WHITE ? white_score : -white_score;
}

BareKing BareKingEnding(const Position* pos, int32_t* white_drive) {
  int weak;
  if (pos->material[WHITE] == 0 && pos->pieces[BLACK][PAWN] == 0)
    weak = WHITE;
  else if (pos->material[BLACK] == 0 && pos->pieces[WHITE][PAWN] == 0)
    weak = BLACK;
  else
    return NOT_BARE_KING;
  const int strong = weak ^ 1;
  const Bitboard* p = pos->pieces[strong];
  const int k = pos->king_square[weak];
  int32_t drive;
  if (p[ROOK] == 0 && p[QUEEN] == 0 && CountSquares(p[BISHOP]) != 2) {
    if (p[KNIGHT] == 0 || p[BISHOP] == 0) return BARE_KING_DRAW;
    // Mate needs a corner of the bishop's colour: h1 or a8, far from the a1-h8 diagonal, for
    // a light-squared bishop; a1 or h8, far from the a8-h1 diagonal, for a dark one.
    const int x = (p[BISHOP] & LIGHT_SQUARES) ? k : 64 + k;
    drive = 4 * (6 - centrality[k]) + 16 * corner_distance[x];
  } else {
    drive = 16 * (6 - centrality[k]);
  }
  *white_drive = weak == WHITE ? -drive : drive;
  return BARE_KING_WIN;
}

int32_t Evaluate(const EvalContext& ctx) {
  ++ctx.counters->eval_calls;
  return EvaluateDefault(ctx);
}
