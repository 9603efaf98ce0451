#include "eval/endgame.h"

#include <array>

#include "board/position.h"
#include "core/bitops.h"

namespace {

// b1, d1, ..., a2, c2, ...: the light squares (a1 is dark).
constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAull;

// Above the leads of ordinary positions, below the mate scores.
constexpr int32_t WIN_BASE = 1000;
constexpr int32_t EDGE_WEIGHT = 40;    // per step of the bare king towards the nearest edge
constexpr int32_t CORNER_WEIGHT = 20;  // per step towards the nearest corner
constexpr int32_t MATING_CORNER_WEIGHT = 30;  // per step towards a corner of the bishop's colour
constexpr int32_t KINGS_WEIGHT = 10;   // per step of the winning king towards the bare one

constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }
constexpr int Abs(int x) { return x < 0 ? -x : x; }
constexpr int EdgeDistance(int x) { return Min(x, 7 - x); }
constexpr int Distance(int a, int b) { return Max(Abs(FileOf(a) - FileOf(b)), Abs(RankOf(a) - RankOf(b))); }

// Steps from s to the nearer of the two corners of one colour: a1 and h8 (dark) or h1 and a8.
constexpr int CornerDistance(int s, bool light) {
  return light ? Min(Distance(s, H1), Distance(s, A8)) : Min(Distance(s, A1), Distance(s, H8));
}

static_assert(CornerDistance(A1, false) == 0 && CornerDistance(A1, true) == 7 && CornerDistance(D5, true) == 3);

}  // namespace

bool BareKingWin(const Position* pos, int32_t* white_score) {
  int weak;
  if (pos->material[BLACK] == 0)
    weak = BLACK;
  else if (pos->material[WHITE] == 0)
    weak = WHITE;
  else
    return false;
  const int strong = weak ^ 1;
  const Bitboard* p = pos->pieces[strong];
  const bool both_bishops = (p[BISHOP] & LIGHT_SQUARES) != 0 && (p[BISHOP] & ~LIGHT_SQUARES) != 0;
  const bool bishop_and_knight = p[BISHOP] != 0 && p[KNIGHT] != 0;
  if (p[QUEEN] == 0 && p[ROOK] == 0 && !both_bishops && !bishop_and_knight) return false;

  const int k = pos->king_square[weak];
  const int file = EdgeDistance(FileOf(k));
  const int rank = EdgeDistance(RankOf(k));
  int32_t drive = EDGE_WEIGHT * (3 - Min(file, rank));
  if (p[QUEEN] == 0 && p[ROOK] == 0 && !both_bishops) {
    // Bishop and knight mate only in a corner of the bishop's colour.
    drive += MATING_CORNER_WEIGHT * (7 - CornerDistance(k, (p[BISHOP] & LIGHT_SQUARES) != 0));
  } else {
    drive += CORNER_WEIGHT * (6 - file - rank);
  }
  drive += KINGS_WEIGHT * (7 - Distance(k, pos->king_square[strong]));
  const int32_t score = WIN_BASE + pos->material[strong] + drive;
  *white_score = strong == WHITE ? score : -score;
  return true;
}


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
