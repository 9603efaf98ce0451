// Piece-square values, built at compile time from their rules. The Black half mirrors the
// White half top to bottom.
#include "board/position.h"

namespace {

constexpr int Min(int a, int b) { return a < b ? a : b; }

// Rank 8 first, files a..h, as the values are usually read.
constexpr int pawn_rows[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},     {9, 10, 15, 17, 17, 14, 10, 9}, {8, 9, 14, 15, 15, 14, 9, 8},
    {7, 9, 13, 19, 19, 13, 9, 7}, {6, 8, 12, 18, 18, 12, 8, 6},  {4, 6, 9, 10, 10, 9, 6, 4},
    {8, 7, 7, 6, 6, 7, 7, 8},     {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int queen_rows[8][8] = {
    {11, 12, 13, 14, 14, 13, 12, 11}, {10, 11, 12, 13, 13, 12, 11, 10}, {9, 10, 11, 12, 12, 11, 10, 9},
    {8, 9, 10, 11, 11, 10, 9, 8},     {8, 9, 9, 11, 11, 9, 9, 8},       {7, 8, 9, 10, 10, 9, 8, 7},
    {6, 7, 8, 9, 9, 8, 7, 6},         {5, 5, 6, 7, 7, 6, 5, 5},
};
// By distance from the nearest side (df) and the nearest end (dr).
constexpr int knight_grid[4][4] = {{2, 4, 6, 7}, {4, 6, 9, 10}, {6, 9, 12, 13}, {7, 10, 13, 15}};

constexpr PstTable BuildPst() {
  PstTable table{};
  for (int s = 0; s < 64; ++s) {
    const int f = FileOf(s), r = RankOf(s);
    const int df = Min(f, 7 - f), dr = Min(r, 7 - r);
    int32_t* white[6];
    for (int t = 0; t < 6; ++t) white[t] = table.values[WHITE][t];
    white[PAWN - 1][s] = pawn_rows[7 - r][f];
    white[KNIGHT - 1][s] = knight_grid[df][dr];
    white[BISHOP - 1][s] = 7 + df + dr + 2 * Min(df, dr);
    white[ROOK - 1][s] = 10 + df + dr;
    white[QUEEN - 1][s] = queen_rows[7 - r][f];
    white[KING - 1][s] = 8 + df + dr;
  }
  for (int t = 0; t < 6; ++t)
    for (int s = 0; s < 64; ++s) table.values[BLACK][t][s] = table.values[WHITE][t][s ^ 56];
  return table;
}

}  // namespace

constinit const PstTable pst = BuildPst();

static_assert(BuildPst()[BLACK][PAWN - 1][E5] == 18 && BuildPst()[WHITE][PAWN - 1][E4] == 18);
static_assert(BuildPst()[WHITE][PAWN - 1][C7] == 15 && BuildPst()[WHITE][PAWN - 1][F7] == 14);
