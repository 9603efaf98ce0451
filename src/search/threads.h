// The parallel search: helper threads search the same root, depth by depth, beside the main
// search and share with it the transposition table, the evaluation cache and the busy-move
// table (busy.h). Each helper has an engine record of its own (position, search state with
// its killers, PV lines, pawn cache); the shared entries are written and read without locks
// (ttable.h, evalcache.h). Helpers neither print nor see the front end's signals, and stop
// when the main search stops. The pool sets the engine's PoolHooks while it has helpers, so
// that the check points and the engine record reach it without knowing it.
#pragma once

#include <cstdint>

#include "search/engine.h"

inline constexpr int MAX_THREADS = 256;

// Sets the Threads option, 1 .. MAX_THREADS (values outside are clamped), and starts or ends
// helper threads to match. Threads are made here, never per search. Only between searches.
void SetSearchThreads(Engine* engine, int threads);
// A new game: the helpers' move histories are cleared with the main search's. Between
// searches only.
void ClearHelperHistories(Engine* engine);
// The helper threads running for the engine: threads - 1, or 0 alone.
int HelperThreadCount(const Engine* engine);

// Hands each helper the root position, the root move list and the table, and starts them.
// Called once the root list is ready; does nothing alone.
void StartHelpers(Engine* engine);
// Stops the helpers and waits until every one is idle; then helper_nodes and the table's
// fill count hold their totals. Does nothing when no helper runs.
void StopHelpers(Engine* engine);
// After StopHelpers: when a helper completed a deeper iteration than the main search's
// `depth`, its line (the deepest helper's, the first of equals) becomes the engine's first
// line, best and ponder move, and is reported. A single-line search only: with MultiPV the
// reported lines are the main's.
void TakeDeeperHelperMove(Engine* engine, int depth);

// The helpers' part of a check point: a helper publishes its node count and leaves its search
// once the main search has stopped; the main search gathers the helpers' counts.
void ThreadCheckPoint(Engine* engine, int ply);

// Nodes of the search so far, every thread counted.
int64_t SearchedNodes(const Engine* engine);
// Tablebase hits of the search so far, every thread counted.
int64_t SearchedTbHits(const Engine* engine);
// The table's fill in per mille, every thread's stores counted.
double SearchedTableFill(const Engine* engine);
