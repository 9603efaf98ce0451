// One iteration over the root moves, with MultiPV, and the principal-variation store.
#pragma once

#include <cstdint>

#include "core/types.h"

struct Engine;

void RootIteration(Engine* engine, int d);
void StorePvLine(Engine* engine, int32_t depth, int32_t score, int32_t kind, const Move* row);
void ClearPvLines(Engine* engine);
