// Records shared by the search: counters, per-ply data, principal variations.
#pragma once

#include "core/types.h"
#include "eval/context.h"
#include "movegen/movelist.h"

// A static evaluation not taken (in check, or not needed).
inline constexpr int32_t NO_EVAL = static_cast<int32_t>(0x80000000u);

// One area of move entries for the lists of all plies; each ply needs at most MAX_MOVES.
inline constexpr int ENTRY_AREA = MAX_PLY * MAX_MOVES;
inline constexpr int PV_LINES = 10;
inline constexpr int32_t HISTORY_LIMIT = 16384;
// The largest reward or penalty of one cutoff (depth 35 and more).
inline constexpr int32_t HISTORY_BONUS_MAX = 1200 * 16;

// The evaluation's own counters come first, from its context.
struct SearchStats : EvalCounters {
  int64_t nodes;
  int64_t qnodes;
  int64_t zw_cutoffs;
  int64_t pv_zw_searches;
  int64_t zw_moves;
  int64_t tt_hits;
  int64_t tt_moves;
  int64_t iid_calls;
  int64_t null_tries;
  int64_t null_cutoffs;
  int64_t futility_prunes;
  int64_t razor_prunes;
  int64_t lmr_reductions;
  int64_t lmr_fail_highs;
  int64_t pv_fail_highs;
  // Moves put off because another thread was searching them (busy.h).
  int64_t deferred_moves;
  // Positions the tablebases answered (in the tree, and each ranked root move).
  int64_t tb_hits;
};

struct SearchPly {
  uint8_t null_made;
  uint8_t reducible;
  // The node's static evaluation, NO_EVAL in check or where none was taken.
  int32_t static_eval;
  // The piece (colour * 6 + type - 1) and target of the move made from this ply, for the
  // continuation histories; piece -1 for a null move or castling.
  int16_t move_piece;
  int16_t move_to;
  Move pv[MAX_PLY];
  Move killers[2];
  Move mate_killers[2];
  // The move a singular-extension search leaves out, 0 otherwise.
  Move excluded;
  MoveList list;
};

// A history entry. The update (AddHistory) keeps entries within +-23 200, so 16 bits hold them
// and each thread's histories take 1.2 MB; sums and updates are computed in 32 bits.
using HistoryValue = int16_t;

// What quiet moves achieved, entries kept near +-HISTORY_LIMIT.
struct MoveHistory {
  // Butterfly history: [side][from][to].
  HistoryValue butterfly[2][64][64];
  // Continuation history: [piece, target of an earlier move][piece, target of this one].
  HistoryValue continuation[12][64][12][64];
  // Counter moves: [piece, target of the previous move], the quiet move that last refuted it.
  Move counter[12][64];
};

struct SearchState {
  int32_t iteration;
  int32_t root_material[2];
  MoveEntry entries[ENTRY_AREA];
  SearchPly plies[MAX_PLY];
  SearchStats stats;
  MoveHistory history;
  // Node count of the last progress report. Several check points can fall on one count
  // (a node handing over to the quiescence search at its own ply, a null move, the root
  // check after a move's last node), and each count is reported once.
  int64_t progress_nodes;
  // Nodes below each root move in the iteration under way, summed over its aspiration passes
  // (a re-search finds the failing move's subtree in the table, so one pass alone misleads).
  struct RootSpent {
    Move move;
    int64_t nodes;
  };
  RootSpent root_spent[MAX_MOVES];
  int32_t root_spent_count;
  int32_t root_spent_depth;
  int64_t iteration_start_nodes;
  // Of the last completed iteration: the nodes below its best move, and its nodes in all (the
  // time manager reads how much of the work the best move took).
  int64_t best_move_nodes;
  int64_t iteration_nodes;
};

struct PvLine {
  int32_t score;
  int32_t depth;
  int32_t kind;  // 0 exact, 1 lower bound, 2 upper bound
  Move moves[MAX_PLY];
};

// Row ply = move followed by row ply + 1.
void UpdatePv(SearchState* state, Move move, int ply);
