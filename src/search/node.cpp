/*
 * Fills the reduction table from ln(depth) * ln(move number), which has to happen before
 * LmrReduction reads it.
 */
#include "search/node.h"

#include <cmath>

int32_t lmr_table[2][64][64];

void InitLmrTables() {
  constexpr double ZW_FACTOR = 2.0 / 3.0;
  constexpr double PV_FACTOR = 1.0 / 3.0;
  for (int d = 0; d < 64; ++d) {
    for (int m = 0; m < 64; ++m) {
      // ln(0) is never consulted; keep those entries at 0.
      const double x = d > 0 && m > 0 ? std::log(static_cast<double>(m)) * std::log(static_cast<double>(d)) : 0.0;
      const double zw = x * ZW_FACTOR;
      const double pv = x * PV_FACTOR;
      // Depth 8, move 8: x is about 4.32, giving 2 here and 1 for kind 1.
      lmr_table[0][d][m] = zw >= 1.0 ? static_cast<int32_t>(std::floor(zw)) : 0;
      lmr_table[1][d][m] = pv >= 1.0 ? static_cast<int32_t>(std::floor(pv)) : 0;
    }
  }
}
