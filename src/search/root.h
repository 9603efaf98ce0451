// The engine's iteration over the root moves, with MultiPV; the principal-variation store and
// the root list's order, which the reference engine shares.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "search/records.h"

struct Engine;

// Score of a root entry that the last iteration found best: searched first in the next one.
inline constexpr int32_t ROOT_BEST_SCORE = 0x7FFFFFFF;
// Node counts kept as root ordering scores stop here, below the best-entry mark.
inline constexpr int32_t ROOT_NODES_CAP = 0x7FFFFFFE;

// Ordering score of a root entry that took `spent` nodes: long analyses pass 2^31 nodes on
// one move, and a wrapped count would sort the best move last.
inline constexpr int32_t RootNodeScore(int64_t spent) {
  return spent > ROOT_NODES_CAP ? ROOT_NODES_CAP : static_cast<int32_t>(spent);
}

// Searches every root move at depth d (1 … 63) and marks the best entry for the next
// iteration. Returns 1 when the mate target of `go` was met: the root move is taken back,
// the iteration has been reported, and best_move/ponder_move hold the mating line.
// Does not return when a check point aborts the search.
// alpha and beta bound the window (the full one in the designed search); *score gets the
// best score found, beta or more after a fail high, which ends the iteration at once with
// the failing move marked best.
int RootIteration(Engine* engine, int d, int32_t window_alpha = -MATE, int32_t window_beta = MATE,
                  int32_t* score = nullptr);
// Stable: equal scores keep their order, so ties go to the earlier generated move.
void SortRootList(MoveList* list);
// Adds nodes to the root move's sum for this iteration; returns the sum.
int64_t AddRootSpent(SearchState* state, Move move, int64_t nodes);
void StorePvLine(Engine* engine, int32_t depth, int32_t score, int32_t kind, const Move* row);
void ClearPvLines(Engine* engine);
