// One iteration of the deepening, as the driver and every helper thread run it.
#pragma once

#include "search/engine.h"

// The counters and root record of a new search.
void InitSearch(Engine* engine);
// One iteration at depth d with the profile's aspiration window; RootIteration's result.
int Iterate(Engine* engine, int d);
