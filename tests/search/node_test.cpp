/*
 * Checks the late move reductions in two stages: sampled cells of the precomputed table, then the
 * lookup function that clamps its indices and caps the result by depth.
 */
#include "search/node.h"

#include <gtest/gtest.h>

#include "support/init.h"

namespace {

TEST(LmrReduction, TableValues) {
  struct Row {
    int depth;
    int zw[8];
    int pv[8];
  };
  // Column headings for both arrays of a row: at depth 8, move 16 gives 3 in zw (first index 0)
  // and 1 in pv (first index 1).
  const int moves[8] = {2, 3, 4, 6, 8, 16, 32, 63};
  const Row rows[] = {
      {2, {0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {4, {0, 1, 1, 1, 1, 2, 3, 3}, {0, 0, 0, 0, 0, 1, 1, 1}},
      {8, {0, 1, 1, 2, 2, 3, 4, 5}, {0, 0, 0, 1, 1, 1, 2, 2}},
      {16, {1, 2, 2, 3, 3, 5, 6, 7}, {0, 1, 1, 1, 1, 2, 3, 3}},
      {32, {1, 2, 3, 4, 4, 6, 8, 9}, {0, 1, 1, 2, 2, 3, 4, 4}},
      {63, {1, 3, 3, 4, 5, 7, 9, 11}, {0, 1, 1, 2, 2, 3, 4, 5}},
  };
  InitEngineTablesOnce();
  for (const Row& r : rows) {
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(lmr_table[0][r.depth][moves[i]], r.zw[i]) << "d " << r.depth << " m " << moves[i];
      EXPECT_EQ(lmr_table[1][r.depth][moves[i]], r.pv[i]) << "d " << r.depth << " m " << moves[i];
    }
  }
  // Cut to depth - 1, and indices beyond 63 read row and column 63.
  EXPECT_EQ(LmrReduction(0, 3, 63), 2);
  EXPECT_EQ(LmrReduction(1, 5, 2), 0);
  // At depth 1 the cap is 0, however late the move.
  EXPECT_EQ(LmrReduction(0, 1, 60), 0);
  // Both sides are 11, the last zw value above; the cap of 199 does not bite.
  EXPECT_EQ(LmrReduction(0, 200, 500), lmr_table[0][63][63]);
  EXPECT_EQ(LmrReduction(0, 5, 1), 0);  // the first move is never reduced: ln 1 = 0
}

}  // namespace
