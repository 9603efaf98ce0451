// The search driver: time allocation and iterative deepening, with its helpers and the
// answer. The check points and the abort are control.h's, one iteration is iteration.h's.
#pragma once

#include "search/control.h"
#include "search/engine.h"
#include "search/iteration.h"

// Searches the current position under engine->limits, prints the reports and the bestmove
// line. Returns 0 (printing nothing) when the root has no legal move, else 1. The position
// is the root position again when it returns.
int Think(Engine* engine);
void AllocateTime(Engine* engine);
