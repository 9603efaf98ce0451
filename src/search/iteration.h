// One iteration of the deepening, as the driver and every helper thread run it.
#pragma once

#include "search/engine.h"

// The counters and root record of a new search.
void InitSearch(Engine* engine);
// One iteration of the engine at depth d with its aspiration window; RootIteration's result.
int Iterate(Engine* engine, int d);
// The iteration of the engine that searches: Iterate, or the reference engine's.
using IterationFn = int (*)(Engine*, int);
IterationFn EngineIteration(const Engine* engine);
