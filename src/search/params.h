// The margins and limits of the engine's search, in one place for tuning. Depths are plies,
// margins centipawns; a reduction formula works in hundredths of a ply.
#pragma once

#include <cstdint>

namespace params {

// Reverse futility: at depth RFP_DEPTH and below, a zero-window node whose static evaluation
// beats beta by RFP_MARGIN per ply (one ply less while improving) returns at once.
inline constexpr int RFP_DEPTH = 7;
inline constexpr int32_t RFP_MARGIN = 80;

// Razoring: at depth RAZOR_DEPTH and below, a zero-window node whose static evaluation falls
// short of beta by more than RAZOR_MARGIN per ply asks the quiescence search, and fails low
// when that confirms it.
inline constexpr int RAZOR_DEPTH = 3;
inline constexpr int32_t RAZOR_MARGIN = 250;

// Null move: only while each side has more than NULL_MIN_MATERIAL of material; reduction
// NULL_BASE_REDUCTION + depth / NULL_DEPTH_DIVISOR + (eval - beta) / NULL_EVAL_DIVISOR, the last
// term at most NULL_EVAL_REDUCTION_MAX.
inline constexpr int32_t NULL_MIN_MATERIAL = 900;
inline constexpr int NULL_BASE_REDUCTION = 3;
inline constexpr int NULL_DEPTH_DIVISOR = 4;
inline constexpr int32_t NULL_EVAL_DIVISOR = 200;
inline constexpr int NULL_EVAL_REDUCTION_MAX = 3;

// ProbCut: from depth PROBCUT_DEPTH, a capture that beats beta + PROBCUT_MARGIN in a search
// PROBCUT_REDUCTION plies shallower cuts the node.
inline constexpr int PROBCUT_DEPTH = 5;
inline constexpr int32_t PROBCUT_MARGIN = 200;
inline constexpr int PROBCUT_REDUCTION = 4;

// Singular extension: from depth SINGULAR_DEPTH, the other moves are searched at half depth
// against the table's bound less SINGULAR_MARGIN per ply; the table entry must be at most
// SINGULAR_ENTRY_SHORTFALL plies shallower than the node.
inline constexpr int SINGULAR_DEPTH = 8;
inline constexpr int32_t SINGULAR_MARGIN = 2;
inline constexpr int SINGULAR_ENTRY_SHORTFALL = 3;

// Internal iterative reduction: zero-window nodes of depth IIR_DEPTH and more without a table
// move search one ply shallower.
inline constexpr int IIR_DEPTH = 4;

// Internal iterative deepening: PV nodes deeper than IID_DEPTH without a table move search
// IID_REDUCTION plies shallower first, for a move to begin with.
inline constexpr int IID_DEPTH = 2;
inline constexpr int IID_REDUCTION = 2;

// Late-move pruning: at depth LMP_DEPTH and below, quiet moves after LMP_BASE + depth * depth
// of them (half as many while not improving) are skipped.
inline constexpr int LMP_DEPTH = 7;
inline constexpr int LMP_BASE = 3;

// Futility: at depth FUTILITY_DEPTH and below, quiet moves that cannot lift the static
// evaluation by FUTILITY_BASE + FUTILITY_MARGIN * depth to beta are skipped.
inline constexpr int FUTILITY_DEPTH = 6;
inline constexpr int32_t FUTILITY_BASE = 90;
inline constexpr int32_t FUTILITY_MARGIN = 100;

// Static-exchange pruning: at depth SEE_PRUNE_DEPTH and below, moves that lose more than
// the margin per ply of depth in the exchange are skipped.
inline constexpr int SEE_PRUNE_DEPTH = 6;
inline constexpr int32_t SEE_QUIET_MARGIN = 60;
inline constexpr int32_t SEE_CAPTURE_MARGIN = 90;

// Late-move reductions of quiet moves from depth LMR_DEPTH, in hundredths of a ply:
// LMR_BASE + 100 ln(depth) * 100 ln(move number) / LMR_DIVISOR, then less at PV nodes, for
// killers and a good history (one ply per LMR_HISTORY_DIVISOR of it), more when not
// improving and where the table move is a capture (LMR_CAPTURE_HASH).
inline constexpr int LMR_DEPTH = 3;
inline constexpr int32_t LMR_BASE = 75;
inline constexpr int32_t LMR_DIVISOR = 225;
inline constexpr int32_t LMR_HISTORY_DIVISOR = 8192;
inline constexpr int32_t LMR_CAPTURE_HASH = 100;
inline constexpr int32_t LMR_PV_IMPROVING = 100;
inline constexpr int32_t LMR_PV = 50;
inline constexpr int32_t LMR_NOT_IMPROVING = 100;
inline constexpr int32_t LMR_KILLER = 100;

// Quiescence delta pruning: captures that leave the stand-pat score this far below alpha even
// after winning the captured piece are skipped.
inline constexpr int32_t QSEARCH_DELTA_MARGIN = 150;

// Aspiration windows from depth ASPIRATION_DEPTH: half-width ASPIRATION_WINDOW around the last
// score, doubled on every fail; past ASPIRATION_WIDEST the failing side opens fully.
inline constexpr int ASPIRATION_DEPTH = 5;
inline constexpr int32_t ASPIRATION_WINDOW = 25;
inline constexpr int32_t ASPIRATION_WIDEST = 400;

// Time with a clock (not under movetime), in milliseconds of the clock less the move
// overhead. The soft limit, the share a move normally takes: the clock over movestogo + 1
// moves, or TIME_MOVES_TO_GO, plus TIME_SOFT_INCREMENT_PERCENT of the increment; no iteration
// starts past TIME_ITERATION_START_PERCENT of it (scaled below). The hard limit, what a move
// in trouble may take: TIME_HARD_FACTOR soft limits, at most the clock less its margin over
// TIME_HARD_CLOCK_DIVISOR (all of it when one move is left) plus half the increment.
inline constexpr int64_t TIME_MOVES_TO_GO = 25;
inline constexpr int64_t TIME_SOFT_INCREMENT_PERCENT = 75;
inline constexpr int64_t TIME_HARD_FACTOR = 4;
inline constexpr int64_t TIME_HARD_CLOCK_DIVISOR = 4;
inline constexpr int64_t TIME_ITERATION_START_PERCENT = 60;

// The soft limit's scale, in percent of it, after each iteration: TIME_UNSTABLE_PERCENT more
// when the best move has just changed, TIME_STABLE_PERCENT less once it has held for
// TIME_STABLE_ITERATIONS iterations, TIME_DROP_PERCENT more for a score drop beyond
// TIME_DROP_SMALL and as much again beyond TIME_DROP_LARGE. Then times
// (TIME_NODE_SHARE_BASE - the best move's percent of the iteration's nodes) *
// TIME_NODE_SHARE_FACTOR / 10000: twice the time for a best move that took none of the work,
// three quarters for one that took all.
inline constexpr int64_t TIME_UNSTABLE_PERCENT = 40;
inline constexpr int TIME_STABLE_ITERATIONS = 4;
inline constexpr int64_t TIME_STABLE_PERCENT = 30;
inline constexpr int32_t TIME_DROP_SMALL = 30;
inline constexpr int32_t TIME_DROP_LARGE = 80;
inline constexpr int64_t TIME_DROP_PERCENT = 30;
inline constexpr int64_t TIME_NODE_SHARE_BASE = 160;
inline constexpr int64_t TIME_NODE_SHARE_FACTOR = 125;

}  // namespace params
