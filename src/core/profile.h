// The engine's two profiles as data: one table of switches and constants that the search
// and the evaluation read. The reference profile is the engine as designed, every later
// technique switched off; the default profile is the strong engine. A new technique is one
// new entry here plus the code that reads it.
#pragma once

#include <cstdint>

struct Profile {
  const char* name;

  // Moves that give check are searched one ply deeper.
  bool check_extension;
  // Quiet moves are ordered by a butterfly history of their cutoffs (and every quiet move is
  // selected by score) instead of by their piece-square gain.
  bool history_ordering;
  // Mate scores beyond what the ply can still reach narrow the window.
  bool mate_distance_pruning;
  // Reverse futility: a zero-window node whose static evaluation beats beta by
  // rfp_margin per ply of depth returns at depth rfp_depth and below (0: off).
  int32_t rfp_depth;
  int32_t rfp_margin;
  // Razoring: a zero-window node whose static evaluation falls short of beta by more than
  // razor_margin per ply at depth razor_depth and below asks the quiescence search, and
  // fails low when that confirms it (0: off).
  int32_t razor_depth;
  int32_t razor_margin;
  // The designed futility and razoring at depths 1 and 2, which hand the node to the
  // quiescence search.
  bool quiescence_futility;
  // Quiet moves that cannot lift the static evaluation to alpha are skipped at depth
  // futility_depth and below (0: off): margin futility_base + futility_margin * depth.
  int32_t futility_depth;
  int32_t futility_base;
  int32_t futility_margin;
  // Late quiet moves are skipped at depth lmp_depth and below (0: off), after
  // lmp_base + depth * depth moves (halved while the evaluation is not improving).
  int32_t lmp_depth;
  int32_t lmp_base;
  // Null move reduction 3 + depth / 4 + (eval - beta) / null_eval_divisor (at most 3 more),
  // tried only when the static evaluation reaches beta; false keeps the designed fixed one.
  bool adaptive_null_move;
  int32_t null_eval_divisor;
  // Late-move reductions from lmr_base + ln(depth) ln(moves) / lmr_divisor (in hundredths),
  // less for PV nodes, killers and good history, more when not improving; false keeps the
  // designed table.
  bool lmr_formula;
  int32_t lmr_base;
  int32_t lmr_divisor;
  int32_t lmr_history_divisor;
  // Hundredths of a ply more for late quiet moves where the table move is a capture: the
  // node's best is likely tactical, and a quiet alternative seldom beats it.
  int32_t lmr_capture_hash;
  // Quiet moves are also ordered and reduced by continuation histories: how the move fared
  // after the move one ply and two plies before it.
  bool continuation_history;
  // Move ordering: a new killer moves the old first one to the second slot (instead of the
  // designed slots, where the second only takes a move already in the first), and the quiet
  // move that last refuted the previous move is tried after the killers.
  bool killer_shift;
  bool counter_moves;
  // Zero-window nodes at depth see_prune_depth and below (0: off) skip moves whose static
  // exchange loses more than see_quiet_margin (quiet) or see_capture_margin (captures) per
  // ply of depth, once a move has been searched.
  int32_t see_prune_depth;
  int32_t see_quiet_margin;
  int32_t see_capture_margin;
  // Zero-window nodes of depth iir_depth and more (0: off) without a table move search one
  // ply shallower: a node the table has never seen is rarely the one that matters.
  int32_t iir_depth;
  // Singular extension: at depth singular_depth and more (0: off), a table move whose lower
  // bound no other move comes within 2 * depth of (searched at half depth) is searched one
  // ply deeper; when the others beat beta even so, the node is cut.
  int32_t singular_depth;
  // At zero-window nodes, a table move whose bound beats beta without standing alone is
  // searched a ply shallower: the others come close, so it is not the one line to deepen.
  bool negative_extension;
  // Quiescence captures that leave the stand-pat score this far below alpha even after
  // winning the captured piece are skipped (0: off).
  int32_t qsearch_delta_margin;
  // The quiescence search reads its own entries of the table (depth 0), stores its fail-lows
  // and stand-pat scores too, and tries the table's capture first.
  bool qsearch_table;
  // The histories carry over from one search to the next, halved, until a new game.
  bool keep_history;
  // ProbCut: at depth probcut_depth and more (0: off), a capture that wins enough material
  // and still beats beta + probcut_margin in a search four plies shallower cuts the node.
  int32_t probcut_depth;
  int32_t probcut_margin;
  // Iterations from depth 5 search a window of this half-width around the last score,
  // widened on a fail (0: the full window). Single-line searches only.
  int32_t aspiration_window;
  // A soft and a hard time limit: no new iteration past the soft one, scaled up while the
  // best move changes or the score drops and down while one move holds; the hard one ends
  // the search. A search interrupted in an iteration plays that iteration's best move so
  // far. False keeps the designed single budget.
  bool time_manager;
  // The tapered evaluation with tuned weights (eval/tapered.cpp) instead of the designed one.
  bool tapered_eval;
};

extern const Profile REFERENCE_PROFILE;
extern const Profile DEFAULT_PROFILE;
