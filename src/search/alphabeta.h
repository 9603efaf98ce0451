// Principal-variation and zero-window searches below the root.
#pragma once

#include <cstdint>

#include "board/position.h"

struct Engine;

// [kind][depth][move number]; kind 0 for SearchZW, kind 1 for SearchPV and the root.
extern int32_t lmr_table[2][64][64];

void InitLmrTables();
int32_t LmrReduction(int kind, int depth, int m);
// 0 no draw, 1 fifty-move rule, 2 repetition.
int IsDraw(const Position* pos);
int32_t SearchPV(int32_t alpha, int32_t beta, int ply, int depth, Engine* engine);
int32_t SearchZW(int32_t beta, int ply, int depth, Engine* engine);
