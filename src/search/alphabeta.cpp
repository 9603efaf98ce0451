#include "search/alphabeta.h"

#include <array>
#include <cmath>

#include "search/busy.h"
#include "search/control.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/params.h"
#include "search/quiesce.h"
#include "search/see.h"
#include "search/syzygy.h"
#include "search/ttable.h"

using namespace params;

namespace {

// 100 ln(k), for the reduction formula.
const std::array<int32_t, 64> ln100 = [] {
  std::array<int32_t, 64> t{};
  for (int k = 1; k < 64; ++k) t[k] = static_cast<int32_t>(std::lround(100.0 * std::log(static_cast<double>(k))));
  return t;
}();

// Hundredths of a ply of late-move reduction at depth for the move with that number.
inline int32_t LmrFormula(int depth, int moves) {
  return LMR_BASE + ln100[depth < 63 ? depth : 63] * ln100[moves < 63 ? moves : 63] / LMR_DIVISOR;
}

inline void AddQuietHistories(SearchState* state, int ply, int side, Move m, int32_t bonus) {
  AddHistory(&state->history.butterfly[side][MoveFrom(m)][MoveTo(m)], bonus);
  HistoryValue* entries[2];
  ContinuationEntries(state, ply, side, m, entries);
  for (HistoryValue* e : entries)
    if (e != nullptr) AddHistory(e, bonus);
}

// The quiet move m caused a cutoff at depth: it gains, the quiet moves tried before it lose.
inline void RewardQuietCutoff(SearchState* state, int ply, int side, Move m, int depth, const Move* tried,
                              int tried_count) {
  const int32_t bonus = depth * depth * 16 < HISTORY_BONUS_MAX ? depth * depth * 16 : HISTORY_BONUS_MAX;
  AddQuietHistories(state, ply, side, m, bonus);
  for (int i = 0; i < tried_count; ++i) AddQuietHistories(state, ply, side, tried[i], -bonus);
}

inline bool IsKiller(const SearchPly* node, Move m) { return m == node->killers[0] || m == node->killers[1]; }

// The static evaluation of a node (NO_EVAL in check), kept for the node two plies down; and
// whether it improves on the one two plies up, where the same side moved.
inline int32_t StaticEval(Engine* engine, int ply, bool in_check, bool* improving) {
  const int32_t eval = in_check ? NO_EVAL : Evaluate(engine);
  engine->state.plies[ply].static_eval = eval;
  const int32_t before = ply >= 2 ? engine->state.plies[ply - 2].static_eval : NO_EVAL;
  *improving = eval != NO_EVAL && (before == NO_EVAL || eval > before);
  return eval;
}

// What the singular extension test found about a node's table move.
enum Singularity { SINGULAR_CUT, SINGULAR_NONE, SINGULAR_ALONE, SINGULAR_OVERRATED };

// Singular extension test at a node with a table move: searches the other moves at half
// depth against a bound below the table's value. The table move stands alone when they all
// fall short of that bound; when they beat beta as well, the node fails high at once; when
// they do not fall short but the table's bound beats beta, the table move is overrated as
// the one to extend. The node's list is set up again afterwards.
Singularity SingularTest(Engine* engine, int ply, int depth, int32_t beta) {
  SearchPly* node = &engine->state.plies[ply];
  const Move hash_move = node->list.hash_move;
  int flags = 0, entry_depth = 0;
  int32_t value = 0;
  if (!TTableEntry(engine, ply, &flags, &entry_depth, &value)) return SINGULAR_NONE;
  if ((flags != BOUND_LOWER && flags != BOUND_EXACT) || entry_depth < depth - SINGULAR_ENTRY_SHORTFALL)
    return SINGULAR_NONE;
  if (value <= -MATE_THRESHOLD || value >= MATE_THRESHOLD) return SINGULAR_NONE;
  const int32_t singular_beta = value - SINGULAR_MARGIN * depth;
  node->excluded = hash_move;
  const int32_t v = SearchZW(singular_beta, ply, (depth - 1) / 2, engine);
  node->excluded = NULL_MOVE;
  RestartNodeList(engine, ply, hash_move);
  if (v < singular_beta) return SINGULAR_ALONE;
  if (singular_beta >= beta) return SINGULAR_CUT;
  return value >= beta ? SINGULAR_OVERRATED : SINGULAR_NONE;
}

// ProbCut at a zero-window node: a capture whose exchange gains enough and which beats
// probe_beta both in the quiescence search and PROBCUT_REDUCTION plies shallower makes a cut
// all but certain. The node's list is set up again afterwards (hash move kept).
bool ProbCut(Engine* engine, int ply, int depth, int32_t probe_beta, int32_t eval) {
  Position* pos = &engine->pos;
  SearchPly* node = &engine->state.plies[ply];
  const Move hash_move = node->list.hash_move;
  MoveList* list = &node->list;
  GenerateQuiescenceMoves(list);
  bool cut = false;
  for (MoveEntry* e = list->begin; e != list->end && !cut; ++e) {
    const Move m = e->move;
    if (MoveCaptured(m) == 0 || SEE(m, pos) < probe_beta - eval) continue;
    SetMove(pos, m);
    TTablePrefetch(&engine->ttable, pos->poskey);
    ApplyReducibleRule(engine, ply, m);
    node->move_piece = -1;
    int32_t v = -Quiesce(-probe_beta, 1 - probe_beta, ply + 1, NO_EVAL, engine);
    if (v >= probe_beta) v = -SearchZW(1 - probe_beta, ply + 1, depth - PROBCUT_REDUCTION, engine);
    UnsetMove(pos);
    if (v >= probe_beta) {
      TTableStore(engine, ply, depth - PROBCUT_REDUCTION + 1, BOUND_LOWER, probe_beta, m);
      cut = true;
    }
  }
  RestartNodeList(engine, ply, hash_move);
  return cut;
}

// Plies of reduction for the quiet move m that side has just made at ply, from depth
// LMR_DEPTH: less at PV nodes, with killers and good histories and while the evaluation
// improves. Checks and captures that restore the root's balance are not reduced.
int32_t LateMoveReduction(Engine* engine, int ply, int side, int depth, int new_depth, Move m, bool improving, bool pv) {
  SearchState* state = &engine->state;
  const SearchPly* node = &state->plies[ply];
  if (!node->reducible || !IsQuietMove(m) || depth < LMR_DEPTH) return 0;
  int32_t r100 = LmrFormula(depth, node->list.picked);
  r100 += pv ? (improving ? -LMR_PV_IMPROVING : -LMR_PV) : (improving ? 0 : LMR_NOT_IMPROVING);
  r100 -= QuietHistory(state, ply, side, m) * 100 / LMR_HISTORY_DIVISOR;
  if (IsKiller(node, m)) r100 -= LMR_KILLER;
  if (node->list.hash_move != NULL_MOVE && MoveCaptured(node->list.hash_move) != 0) r100 += LMR_CAPTURE_HASH;
  int32_t R = r100 > 0 ? r100 / 100 : 0;
  if (R > new_depth - 1) R = new_depth - 1;
  return R;
}

// A tablebase result holds at any depth: stored deeper than the node's search, so that the
// table keeps it and every later probe takes it.
inline int TablebaseEntryDepth(int depth) { return depth + 6 < MAX_PLY ? depth + 6 : MAX_PLY - 1; }

// Quiet moves of a node remembered for the history malus; later ones get none.
constexpr int QUIETS_KEPT = 64;

// A cutoff's move becomes a killer of its ply (a mate killer when it mates), and a quiet one
// the counter move to the move before it.
inline void UpdateKillers(Engine* engine, int ply, Move m, int32_t score) {
  SearchPly* node = &engine->state.plies[ply];
  if (score >= MATE_THRESHOLD) {
    UpdateKillerSlots(node->mate_killers, m);
  } else if (MoveCaptured(m) == 0) {
    ShiftKillerSlots(node->killers, m);
    if (IsQuietMove(m))
      if (Move* slot = CounterSlot(&engine->state, ply)) *slot = m;
  }
}

// One ply deeper for a move that gives check, while the ply records leave room.
inline int CheckExtension(const Position* pos, int ply, int depth) {
  return pos->in_check && ply + depth < MAX_PLY - 4 ? 1 : 0;
}

}  // namespace

int32_t SearchZW(int32_t beta, int ply, int depth, Engine* engine) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  const SearchPly* parent = &state->plies[ply - 1];

  NodeEntryCheck(engine, ply);
  InitNodeList(engine, ply);

  // Step 1: draws, and mate distance: neither a mate in the next ply nor being mated here
  // can change the outcome.
  if (IsDraw(pos) != 0) return 0;
  if (MATE - ply - 1 < beta) return beta - 1;
  if (ply - MATE >= beta) return beta;

  // Step 2: the table may settle the node at once; not for a search that leaves out the
  // table's own move.
  const Move excluded = node->excluded;
  const bool plain = excluded == NULL_MOVE;
  int32_t v = beta - 1;
  const int r = plain ? TTableQuery(engine, &v, beta, ply, depth) : 0;
  if (!plain) node->list.hash_move = excluded;
  if (r == BOUND_UPPER) {
    ++stats->tt_hits;
    return beta - 1;
  }
  if (r == BOUND_LOWER) {
    ++stats->tt_hits;
    return beta;
  }
  if (r == BOUND_EXACT) {
    ++stats->tt_hits;
    return v >= beta ? beta : beta - 1;
  }

  // Step 2b: the tablebases settle a node just reached by a capture or a pawn move, when
  // their bound decides it.
  if (engine->tb.pieces != 0 && plain) [[unlikely]] {
    int32_t tb_value = 0;
    int bound = 0;
    if (ProbeTablebaseNode(engine, ply, depth, &tb_value, &bound) &&
        (bound == BOUND_EXACT || (bound == BOUND_LOWER ? tb_value >= beta : tb_value < beta))) {
      TTableStore(engine, ply, TablebaseEntryDepth(depth), bound, tb_value, NULL_MOVE);
      return tb_value >= beta ? beta : beta - 1;
    }
  }

  // Step 3: the horizon; and internal iterative reduction: a deep node the table has never
  // seen is rarely the one that matters.
  if (depth == 0) return Quiesce(beta - 1, beta, ply, NO_EVAL, engine);
  if (depth >= IIR_DEPTH && node->list.hash_move == NULL_MOVE) --depth;

  // Step 4: the static evaluation, which steers the pruning below.
  const bool in_check = pos->in_check != 0;
  bool improving = false;
  const int32_t eval = StaticEval(engine, ply, in_check, &improving);
  // Pruning on the evaluation is for bounds it can reach: not near a mate or a tablebase win.
  const bool bounded = beta < PROVEN_THRESHOLD && beta > -PROVEN_THRESHOLD;

  // Step 5: reverse futility: far enough above beta, a shallow node is not searched.
  if (plain && eval != NO_EVAL && depth <= RFP_DEPTH && bounded && eval - RFP_MARGIN * (depth - improving) >= beta) {
    ++stats->futility_prunes;
    return beta;
  }

  // Step 6: razoring: far enough below beta, a shallow node fails low when the captures
  // cannot lift it either.
  if (plain && eval != NO_EVAL && depth <= RAZOR_DEPTH && bounded && eval + RAZOR_MARGIN * depth < beta) {
    const Move hash_move = node->list.hash_move;
    v = Quiesce(beta - 1, beta, ply, eval, engine);
    if (v < beta) {
      ++stats->razor_prunes;
      return beta - 1;
    }
    RestartNodeList(engine, ply, hash_move);
  }

  // Step 7: null move, from an evaluation at beta or above, reduced more the more it is above;
  // not in pawn endings and thin material where zugzwang is common.
  if (r != AVOID_NULL && plain && pos->material[WHITE] > NULL_MIN_MATERIAL &&
      pos->material[BLACK] > NULL_MIN_MATERIAL && !parent->null_made && !in_check && eval >= beta &&
      beta > -MATE_THRESHOLD) {
    const int by_eval = (eval - beta) / NULL_EVAL_DIVISOR;
    const int null_depth = depth - NULL_BASE_REDUCTION - depth / NULL_DEPTH_DIVISOR -
                           (by_eval < NULL_EVAL_REDUCTION_MAX ? by_eval : NULL_EVAL_REDUCTION_MAX);
    ++stats->null_tries;
    SetMove(pos, NULL_MOVE);
    TTablePrefetch(&engine->ttable, pos->poskey);
    node->move_piece = -1;
    node->null_made = 1;
    v = null_depth <= 0 ? -Quiesce(-beta, 1 - beta, ply + 1, NO_EVAL, engine)
                        : -SearchZW(1 - beta, ply + 1, null_depth, engine);
    node->null_made = 0;
    UnsetMove(pos);
    if (v >= beta) {
      ++stats->null_cutoffs;
      TTableStore(engine, ply, depth, BOUND_LOWER, beta, NULL_MOVE);
      return beta;
    }
  }

  // Step 8: ProbCut: a capture that beats beta by a margin in a shallower search cuts.
  if (plain && !in_check && depth >= PROBCUT_DEPTH && eval != NO_EVAL && beta > -MATE_THRESHOLD &&
      beta + PROBCUT_MARGIN < MATE_THRESHOLD && ProbCut(engine, ply, depth, beta + PROBCUT_MARGIN, eval))
    return beta;

  // Step 9: singular extension: the table move is searched a ply deeper when it stands
  // alone, a ply shallower when it beats beta without standing alone.
  int hash_extension = 0;
  if (plain && depth >= SINGULAR_DEPTH && node->list.hash_move != NULL_MOVE && ply + depth < MAX_PLY - 4) {
    switch (SingularTest(engine, ply, depth, beta)) {
      case SINGULAR_CUT:
        return beta;
      case SINGULAR_ALONE:
        hash_extension = 1;
        break;
      case SINGULAR_OVERRATED:
        hash_extension = -1;
        break;
      case SINGULAR_NONE:
        break;
    }
  }

  // Step 10: the moves in order of history. Once one move has been searched, shallow quiet
  // moves are pruned by count, by exchange and by margin; late quiet ones are reduced and
  // searched again when they fail high.
  MoveList* list = &node->list;
  GenerateLegalMoves(list);
  ScoreMovesByHistory(state, ply);
  Move m = PickMove(list);
  if (m == 0) return in_check ? ply - MATE : 0;
  const int side = pos->side_to_move;
  const bool prune_quiets = !in_check && bounded;
  const int lmp_count = (LMP_BASE + depth * depth) / (improving ? 1 : 2);
  const bool futile =
      depth <= FUTILITY_DEPTH && eval != NO_EVAL && eval + FUTILITY_BASE + FUTILITY_MARGIN * depth < beta;
  Move quiets[QUIETS_KEPT];
  int quiet_count = 0;
  int searched = 0;
  BusyTable* const busy = depth >= BUSY_MIN_DEPTH ? engine->busy : nullptr;
  DeferredMoves deferred;
  do {
    if (m == excluded) continue;
    const bool quiet = IsQuietMove(m);
    // A move put off for another thread passed these tests in its first turn.
    if (prune_quiets && quiet && searched > 0 && !deferred.draining && !IsKiller(node, m) && depth <= LMP_DEPTH &&
        quiet_count >= lmp_count)
      continue;
    if (prune_quiets && searched > 0 && !deferred.draining && depth <= SEE_PRUNE_DEPTH && MovePromotion(m) == 0 &&
        !IsCastlingMove(m) && m != list->hash_move &&
        SEE(m, pos) < -(quiet ? SEE_QUIET_MARGIN : SEE_CAPTURE_MARGIN) * depth)
      continue;
    const uint64_t busy_key = busy != nullptr ? BusyKey(pos->poskey, m) : 0;
    // A node without a table move was never searched, or only failed low: all its moves are
    // likely to be searched, in whatever order, so even the first may wait for another thread.
    if (busy != nullptr && (searched > 0 || list->hash_move == NULL_MOVE) && !deferred.draining &&
        deferred.count < DEFERRED_MAX && IsBusy(busy, busy_key)) {
      Defer(&deferred, list, m);
      ++stats->deferred_moves;
      continue;
    }
    SetMove(pos, m);
    // A futile quiet move is taken back unsearched (it was made only to see whether it
    // checks), so it counts as no node.
    if (prune_quiets && quiet && searched > 0 && futile && !pos->in_check) {
      UnsetMove(pos);
      continue;
    }
    ++stats->zw_moves;
    ++stats->nodes;
    TTablePrefetch(&engine->ttable, pos->poskey);
    NoteMove(state, ply, side, m);
    ApplyReducibleRule(engine, ply, m);
    int extension = CheckExtension(pos, ply, depth);
    if (hash_extension != 0 && m == list->hash_move) extension = hash_extension;
    const int new_depth = depth - 1 + extension;
    const int32_t R = searched > 0 ? LateMoveReduction(engine, ply, side, depth, new_depth, m, improving, false) : 0;
    if (busy != nullptr) MarkBusy(busy, busy_key);
    if (R > 0) {
      ++stats->lmr_reductions;
      v = -SearchZW(1 - beta, ply + 1, new_depth - R, engine);
      if (v >= beta) {
        ++stats->lmr_fail_highs;
        v = -SearchZW(1 - beta, ply + 1, new_depth, engine);
      }
    } else {
      v = -SearchZW(1 - beta, ply + 1, new_depth, engine);
    }
    if (busy != nullptr) UnmarkBusy(busy, busy_key);
    UnsetMove(pos);
    ++searched;

    // Step 11: a cutoff rewards its move and punishes the quiet moves tried before it.
    if (v >= beta) {
      UpdateKillers(engine, ply, m, v);
      if (quiet) RewardQuietCutoff(state, ply, side, m, depth, quiets, quiet_count);
      if (plain) TTableStore(engine, ply, depth, BOUND_LOWER, beta, m);
      ++stats->zw_cutoffs;
      return beta;
    }
    if (quiet && quiet_count < QUIETS_KEPT) quiets[quiet_count++] = m;
  } while ((m = NextMove(list, &deferred)) != 0);

  // Step 12: no move reached beta.
  if (plain) TTableStore(engine, ply, depth, BOUND_UPPER, beta - 1, NULL_MOVE);
  return beta - 1;
}

int32_t SearchPV(int32_t alpha, int32_t beta, int ply, int depth, Engine* engine) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  MoveList* list = &node->list;

  // The row is ended first, so that a node left through the draw test or the table hands
  // its parent no moves that an earlier sibling wrote there.
  node->pv[ply] = NULL_MOVE;
  NodeEntryCheck(engine, ply);
  InitNodeList(engine, ply);

  // Step 1: draws, and mate distance: the window narrows to what the ply can still reach.
  if (IsDraw(pos) != 0) return 0;
  const int32_t best_possible = MATE - ply - 1;
  const int32_t worst_possible = ply - MATE;
  if (best_possible <= alpha) return alpha;
  if (worst_possible >= beta) return beta;
  if (best_possible < beta) beta = best_possible;
  if (worst_possible > alpha) alpha = worst_possible;

  // Step 2: the table; an exact value inside the window ends the node with its move.
  int32_t v = alpha;
  const int r = TTableQuery(engine, &v, beta, ply, depth);
  if (r == BOUND_UPPER) {
    ++stats->tt_hits;
    return alpha;
  }
  if (r == BOUND_LOWER) {
    ++stats->tt_hits;
    return beta;
  }
  if (r == BOUND_EXACT) {
    ++stats->tt_hits;
    if (v >= beta) return v;
    // The table knows this move only, not its continuation; the line gets it only if it is
    // legal here (other threads write the table too).
    node->pv[ply] = IsLegalMove(list, list->hash_move) ? list->hash_move : NULL_MOVE;
    if (ply + 1 < MAX_PLY) node->pv[ply + 1] = NULL_MOVE;
    return v;
  }

  // Step 2b: the tablebases, as in the zero-window search; a win or loss inside the window is
  // the node's value (only a mate could lie beyond it, and a window past the tables' value
  // asks for one, so such a node is searched).
  if (engine->tb.pieces != 0) [[unlikely]] {
    int32_t tb_value = 0;
    int bound = 0;
    if (ProbeTablebaseNode(engine, ply, depth, &tb_value, &bound) &&
        (bound == BOUND_EXACT || (bound == BOUND_LOWER ? tb_value > alpha : tb_value < beta))) {
      TTableStore(engine, ply, TablebaseEntryDepth(depth), bound, tb_value, NULL_MOVE);
      return tb_value <= alpha ? alpha : tb_value >= beta ? beta : tb_value;
    }
  }

  // Step 3: the horizon.
  if (depth == 0) return Quiesce(alpha, beta, ply, NO_EVAL, engine);

  // Step 4: the static evaluation, for the nodes below and the reductions here.
  const bool in_check = pos->in_check != 0;
  bool improving = false;
  StaticEval(engine, ply, in_check, &improving);

  // Step 5: internal iterative deepening finds a first move to search when the table has none.
  if (list->hash_move == 0 && depth > IID_DEPTH) {
    ++stats->iid_calls;
    SearchPV(alpha, beta, ply, depth - IID_REDUCTION, engine);
    InitNodeList(engine, ply);
    TTableBestMove(engine, &list->hash_move);
  } else if (list->hash_move != 0) {
    ++stats->tt_moves;
  }

  // Step 6: singular extension. A PV node is not cut on the others' bound: its exact score
  // is wanted.
  int singular = 0;
  if (depth >= SINGULAR_DEPTH && list->hash_move != NULL_MOVE && ply + depth < MAX_PLY - 4)
    singular = SingularTest(engine, ply, depth, beta) == SINGULAR_ALONE ? 1 : 0;

  // Step 7: the moves in order of history: the first with the open window, the others with a
  // zero window first, late quiet ones reduced.
  GenerateLegalMoves(list);
  ScoreMovesByHistory(state, ply);
  Move m = PickMove(list);
  if (m == 0) {
    node->pv[ply] = NULL_MOVE;
    return in_check ? ply - MATE : 0;
  }
  const int side = pos->side_to_move;
  int flag = BOUND_UPPER;
  Move best = NULL_MOVE;
  bool first = true;
  Move quiets[QUIETS_KEPT];
  int quiet_count = 0;
  BusyTable* const busy = depth >= BUSY_MIN_DEPTH ? engine->busy : nullptr;
  DeferredMoves deferred;
  do {
    const bool quiet = IsQuietMove(m);
    const uint64_t busy_key = busy != nullptr ? BusyKey(pos->poskey, m) : 0;
    if (busy != nullptr && !first && !deferred.draining && deferred.count < DEFERRED_MAX && IsBusy(busy, busy_key)) {
      Defer(&deferred, list, m);
      ++stats->deferred_moves;
      continue;
    }
    ++stats->nodes;
    SetMove(pos, m);
    TTablePrefetch(&engine->ttable, pos->poskey);
    NoteMove(state, ply, side, m);
    ApplyReducibleRule(engine, ply, m);
    int extension = CheckExtension(pos, ply, depth);
    if (singular > 0 && m == list->hash_move) extension = 1;
    const int new_depth = depth - 1 + extension;
    if (busy != nullptr) MarkBusy(busy, busy_key);
    if (first) {
      v = -SearchPV(-beta, -alpha, ply + 1, new_depth, engine);
      first = false;
    } else {
      ++stats->pv_zw_searches;
      const int32_t R = LateMoveReduction(engine, ply, side, depth, new_depth, m, improving, true);
      if (R > 0) {
        ++stats->lmr_reductions;
        v = -SearchZW(-alpha, ply + 1, new_depth - R, engine);
        if (v > alpha) {
          ++stats->lmr_fail_highs;
          v = -SearchZW(-alpha, ply + 1, new_depth, engine);
        }
      } else {
        v = -SearchZW(-alpha, ply + 1, new_depth, engine);
      }
      if (v > alpha) {
        ++stats->pv_fail_highs;
        v = -SearchPV(-beta, -alpha, ply + 1, new_depth, engine);
      }
    }
    if (busy != nullptr) UnmarkBusy(busy, busy_key);
    UnsetMove(pos);

    // Step 8: a cutoff rewards its move; a better move extends the line.
    if (v > alpha) {
      if (v >= beta) {
        UpdateKillers(engine, ply, m, v);
        if (quiet) RewardQuietCutoff(state, ply, side, m, depth, quiets, quiet_count);
        TTableStore(engine, ply, depth, BOUND_LOWER, v, m);
        return beta;
      }
      alpha = v;
      UpdatePv(state, m, ply);
      flag = BOUND_EXACT;
      best = m;
    }
    if (quiet && quiet_count < QUIETS_KEPT) quiets[quiet_count++] = m;
  } while ((m = NextMove(list, &deferred)) != 0);

  // Step 9: a quiet best move earns what a cutoff would (the quiet moves before it lose).
  if (best != NULL_MOVE && IsQuietMove(best)) {
    int before = 0;
    while (before < quiet_count && quiets[before] != best) ++before;
    RewardQuietCutoff(state, ply, side, best, depth, quiets, before);
  }
  TTableStore(engine, ply, depth, flag, alpha, best);
  return alpha;
}
