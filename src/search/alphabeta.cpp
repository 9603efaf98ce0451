#include "search/alphabeta.h"

#include <cmath>

#include "core/profile.h"
#include "eval/evaluate.h"
#include "search/busy.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/see.h"
#include "search/control.h"
#include "search/ttable.h"

int32_t lmr_table[2][64][64];
// 100 ln(k), for the reduction formula of the default profile.
static int32_t ln100[64];

void InitLmrTables() {
  constexpr double ZW_FACTOR = 2.0 / 3.0;
  constexpr double PV_FACTOR = 1.0 / 3.0;
  for (int d = 0; d < 64; ++d) {
    for (int m = 0; m < 64; ++m) {
      // ln(0) is never consulted; keep those entries at 0.
      const double x = d > 0 && m > 0 ? std::log(static_cast<double>(m)) * std::log(static_cast<double>(d)) : 0.0;
      const double zw = x * ZW_FACTOR;
      const double pv = x * PV_FACTOR;
      lmr_table[0][d][m] = zw >= 1.0 ? static_cast<int32_t>(std::floor(zw)) : 0;
      lmr_table[1][d][m] = pv >= 1.0 ? static_cast<int32_t>(std::floor(pv)) : 0;
    }
  }
  for (int k = 1; k < 64; ++k) ln100[k] = static_cast<int32_t>(std::lround(100.0 * std::log(static_cast<double>(k))));
}

int32_t LmrReduction(int kind, int depth, int m) {
  int32_t r = lmr_table[kind][depth < 63 ? depth : 63][m < 63 ? m : 63];
  if (depth <= r) r = depth - 1;
  return r;
}

int IsDraw(const Position* pos) {
  const int h = pos->hm_clock;
  if (h <= 3) return 0;
  if (h >= 100) return 1;
  // Only positions with the same side to move, and none before the last irreversible move.
  for (int d = 2; d <= h && d <= pos->halfmove_count; d += 2)
    if (pos->history[pos->halfmove_count - d].poskey == pos->poskey) return 2;
  return 0;
}

namespace {

inline void InitNodeList(Engine* engine, int ply) {
  SearchPly* plies = engine->state.plies;
  InitMoveList(&plies[ply].list, plies[ply - 1].list.end, &engine->pos);
}

// The node's list set up again after a search that used it, with the table move it had.
inline void RestartNodeList(Engine* engine, int ply, Move hash_move) {
  InitNodeList(engine, ply);
  engine->state.plies[ply].list.hash_move = hash_move;
}

// Set right after the move from ply is made: checks and captures that restore the root's
// material balance are neither reduced nor pruned below.
inline void ApplyReducibleRule(Engine* engine, int ply, Move m) {
  const Position* pos = &engine->pos;
  const int32_t* root_material = engine->state.root_material;
  uint8_t reducible = 1;
  if (pos->in_check) reducible = 0;
  if (MoveCaptured(m) != 0 && pos->material[WHITE] == root_material[WHITE] && pos->material[BLACK] == root_material[BLACK])
    reducible = 0;
  engine->state.plies[ply].reducible = reducible;
}

// Depth and move number in the late-move reduction formula of the profile.
inline int32_t LmrFormula(const Profile& profile, int depth, int moves) {
  return profile.lmr_base + ln100[depth < 63 ? depth : 63] * ln100[moves < 63 ? moves : 63] / profile.lmr_divisor;
}

inline void AddQuietHistories(SearchState* state, int ply, int side, Move m, int32_t bonus, bool continuation) {
  AddHistory(&state->history.butterfly[side][MoveFrom(m)][MoveTo(m)], bonus);
  if (!continuation) return;
  HistoryValue* entries[2];
  ContinuationEntries(state, ply, side, m, entries);
  for (HistoryValue* e : entries)
    if (e != nullptr) AddHistory(e, bonus);
}

// The quiet move m caused a cutoff at depth: it gains, the quiet moves tried before it lose.
inline void RewardQuietCutoff(SearchState* state, int ply, int side, Move m, int depth, const Move* tried,
                              int tried_count, bool continuation) {
  const int32_t bonus = depth * depth * 16 < HISTORY_BONUS_MAX ? depth * depth * 16 : HISTORY_BONUS_MAX;
  AddQuietHistories(state, ply, side, m, bonus, continuation);
  for (int i = 0; i < tried_count; ++i) AddQuietHistories(state, ply, side, tried[i], -bonus, continuation);
}

inline bool IsKiller(const SearchPly* node, Move m) { return m == node->killers[0] || m == node->killers[1]; }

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
  if ((flags != BOUND_LOWER && flags != BOUND_EXACT) || entry_depth < depth - 3) return SINGULAR_NONE;
  if (value <= -MATE_THRESHOLD || value >= MATE_THRESHOLD) return SINGULAR_NONE;
  const int32_t singular_beta = value - 2 * depth;
  node->excluded = hash_move;
  const int32_t v = SearchZW(singular_beta, ply, (depth - 1) / 2, engine);
  node->excluded = NULL_MOVE;
  RestartNodeList(engine, ply, hash_move);
  if (v < singular_beta) return SINGULAR_ALONE;
  if (singular_beta >= beta) return SINGULAR_CUT;
  return value >= beta ? SINGULAR_OVERRATED : SINGULAR_NONE;
}

// ProbCut at a zero-window node: a capture whose exchange gains enough and which beats
// probe_beta both in the quiescence search and four plies shallower makes a cut all but
// certain. The node's list is set up again afterwards (hash move kept).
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
    if (v >= probe_beta) v = -SearchZW(1 - probe_beta, ply + 1, depth - 4, engine);
    UnsetMove(pos);
    if (v >= probe_beta) {
      TTableStore(engine, ply, depth - 3, BOUND_LOWER, probe_beta, m);
      cut = true;
    }
  }
  RestartNodeList(engine, ply, hash_move);
  return cut;
}

// Plies of reduction for the move m that side has just made at ply: the designed table, or
// the profile's formula for quiet moves, less at PV nodes, with killers and good histories
// and while the evaluation improves.
int32_t LateMoveReduction(Engine* engine, int ply, int side, int depth, int new_depth, Move m, bool improving, bool pv) {
  const Profile& profile = *engine->profile;
  SearchState* state = &engine->state;
  const SearchPly* node = &state->plies[ply];
  if (!node->reducible) return 0;
  if (!profile.lmr_formula) return LmrReduction(pv ? 1 : 0, depth, node->list.picked);
  if (!IsQuietMove(m) || depth < 3) return 0;
  int32_t r100 = LmrFormula(profile, depth, node->list.picked);
  r100 += pv ? (improving ? -100 : -50) : (improving ? 0 : 100);
  r100 -= QuietHistory(state, ply, side, m, profile.continuation_history) * 100 / profile.lmr_history_divisor;
  if (IsKiller(node, m)) r100 -= 100;
  if (node->list.hash_move != NULL_MOVE && MoveCaptured(node->list.hash_move) != 0) r100 += profile.lmr_capture_hash;
  int32_t R = r100 > 0 ? r100 / 100 : 0;
  if (R > new_depth - 1) R = new_depth - 1;
  return R;
}

// Quiet moves of a node remembered for the history malus; later ones get none.
constexpr int QUIETS_KEPT = 64;

// A cutoff's move becomes a killer of its ply (a mate killer when it mates), and a quiet one
// the counter move to the move before it.
inline void UpdateKillers(Engine* engine, int ply, Move m, int32_t score) {
  const Profile& profile = *engine->profile;
  SearchPly* node = &engine->state.plies[ply];
  if (score >= MATE_THRESHOLD) {
    UpdateKillerSlots(node->mate_killers, m);
  } else if (MoveCaptured(m) == 0) {
    if (profile.killer_shift)
      ShiftKillerSlots(node->killers, m);
    else
      UpdateKillerSlots(node->killers, m);
    if (profile.counter_moves && IsQuietMove(m))
      if (Move* slot = CounterSlot(&engine->state, ply)) *slot = m;
  }
}

}  // namespace

int32_t SearchZW(int32_t beta, int ply, int depth, Engine* engine) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  const SearchPly* parent = &state->plies[ply - 1];
  const Profile& profile = *engine->profile;

  NodeEntryCheck(engine, ply);
  InitNodeList(engine, ply);
  if (IsDraw(pos) != 0) return 0;

  if (profile.mate_distance_pruning) {
    // Neither a mate in the next ply nor being mated here can change the outcome.
    if (MATE - ply - 1 < beta) return beta - 1;
    if (ply - MATE >= beta) return beta;
  }

  // Step 1: the table may settle the node at once; not for a search that leaves out the
  // table's own move.
  const Move excluded = node->excluded;
  int32_t v = beta - 1;
  const int r = excluded != NULL_MOVE ? 0 : TTableQuery(engine, &v, beta, ply, depth);
  if (excluded != NULL_MOVE) node->list.hash_move = excluded;
  if (r == 2) {
    ++stats->tt_hits;
    return beta - 1;
  }
  if (r == 4) {
    ++stats->tt_hits;
    return beta;
  }
  if (r == 1) {
    ++stats->tt_hits;
    return v >= beta ? beta : beta - 1;
  }

  if (depth == 0) return Quiesce(beta - 1, beta, ply, NO_EVAL, engine);
  if (profile.iir_depth != 0 && depth >= profile.iir_depth && node->list.hash_move == NULL_MOVE) --depth;
  const bool plain = excluded == NULL_MOVE;

  const bool in_check = pos->in_check != 0;
  // The static evaluation steers the pruning of the default profile; the design reads one
  // only for its futility and razoring below.
  int32_t eval = NO_EVAL;
  bool improving = false;
  if (profile.history_ordering) {
    if (!in_check) eval = Evaluate(engine, -MATE, MATE);
    node->static_eval = eval;
    const int32_t before = ply >= 2 ? state->plies[ply - 2].static_eval : NO_EVAL;
    improving = eval != NO_EVAL && (before == NO_EVAL || eval > before);
  }

  // Step 2: reverse futility: far enough above beta, a shallow node is not searched.
  if (profile.rfp_depth != 0 && plain && eval != NO_EVAL && depth <= profile.rfp_depth && beta < MATE_THRESHOLD &&
      beta > -MATE_THRESHOLD && eval - profile.rfp_margin * (depth - improving) >= beta) {
    ++stats->futility_prunes;
    return beta;
  }

  // Far enough below beta, a shallow node fails low when the captures cannot lift it either.
  if (profile.razor_depth != 0 && plain && eval != NO_EVAL && depth <= profile.razor_depth && beta < MATE_THRESHOLD &&
      beta > -MATE_THRESHOLD && eval + profile.razor_margin * depth < beta) {
    const Move hash_move = node->list.hash_move;
    v = Quiesce(beta - 1, beta, ply, eval, engine);
    if (v < beta) {
      ++stats->razor_prunes;
      return beta - 1;
    }
    RestartNodeList(engine, ply, hash_move);
  }

  // Step 2: futility pruning and razoring, only below a quiet move that was not a check.
  if (profile.quiescence_futility && depth <= 2 && parent->reducible) {
    const int32_t e = Evaluate(engine, beta - 1, beta);
    if (depth == 1 && e + 300 < beta) {
      ++stats->futility_prunes;
      return Quiesce(beta - 1, beta, ply, e, engine);
    }
    if (depth == 2 && e + 900 < beta) {
      ++stats->razor_prunes;
      return Quiesce(beta - 1, beta, ply, e, engine);
    }
  }

  // Step 3: null move, not in pawn endings and thin material where zugzwang is common.
  if (r != AVOID_NULL && plain && pos->material[WHITE] > 900 && pos->material[BLACK] > 900 && !parent->null_made &&
      !in_check && (!profile.adaptive_null_move || (eval >= beta && beta > -MATE_THRESHOLD))) {
    int null_depth = depth - 3;
    if (profile.adaptive_null_move) {
      const int by_eval = (eval - beta) / profile.null_eval_divisor;
      null_depth = depth - 3 - depth / 4 - (by_eval < 3 ? by_eval : 3);
    }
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

  if (profile.probcut_depth != 0 && plain && !in_check && depth >= profile.probcut_depth && eval != NO_EVAL &&
      beta > -MATE_THRESHOLD && beta + profile.probcut_margin < MATE_THRESHOLD &&
      ProbCut(engine, ply, depth, beta + profile.probcut_margin, eval))
    return beta;

  // The table move's extension, from the singular test.
  int hash_extension = 0;
  if (profile.singular_depth != 0 && plain && depth >= profile.singular_depth && node->list.hash_move != NULL_MOVE &&
      ply + depth < MAX_PLY - 4) {
    switch (SingularTest(engine, ply, depth, beta)) {
      case SINGULAR_CUT:
        return beta;
      case SINGULAR_ALONE:
        hash_extension = 1;
        break;
      case SINGULAR_OVERRATED:
        hash_extension = profile.negative_extension ? -1 : 0;
        break;
      case SINGULAR_NONE:
        break;
    }
  }

  // Step 4: the moves, late quiet ones reduced and searched again when they fail high.
  MoveList* list = &node->list;
  GenerateLegalMoves(list);
  if (profile.history_ordering)
    ScoreMovesByHistory(state, ply, profile.continuation_history, profile.counter_moves);
  else
    ScoreMoves(node);
  Move m = PickMove(list);
  if (m == 0) return in_check ? ply - MATE : 0;
  const int side = pos->side_to_move;
  // Shallow quiet moves are pruned by count and by margin once one move has been searched.
  const bool prune_quiets = !in_check && beta > -MATE_THRESHOLD && beta < MATE_THRESHOLD;
  const int lmp_count = (profile.lmp_base + depth * depth) / (improving ? 1 : 2);
  const bool futile = profile.futility_depth != 0 && depth <= profile.futility_depth && eval != NO_EVAL &&
                      eval + profile.futility_base + profile.futility_margin * depth < beta;
  Move quiets[QUIETS_KEPT];
  int quiet_count = 0;
  int searched = 0;
  BusyTable* const busy = depth >= BUSY_MIN_DEPTH ? engine->busy : nullptr;
  DeferredMoves deferred;
  do {
    if (m == excluded) continue;
    const bool quiet = IsQuietMove(m);
    // A move put off for another thread passed these tests in its first turn.
    if (prune_quiets && quiet && searched > 0 && !deferred.draining && !IsKiller(node, m) &&
        profile.lmp_depth != 0 && depth <= profile.lmp_depth && quiet_count >= lmp_count)
      continue;
    if (prune_quiets && searched > 0 && !deferred.draining && depth <= profile.see_prune_depth && MovePromotion(m) == 0 &&
        !IsCastlingMove(m) && m != list->hash_move &&
        SEE(m, pos) < -(quiet ? profile.see_quiet_margin : profile.see_capture_margin) * depth)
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
    if (profile.continuation_history) NoteMove(state, ply, side, m);
    ApplyReducibleRule(engine, ply, m);
    int extension = profile.check_extension && pos->in_check && ply + depth < MAX_PLY - 4 ? 1 : 0;
    if (hash_extension != 0 && m == list->hash_move) extension = hash_extension;
    const int new_depth = depth - 1 + extension;
    const int32_t R = searched > 0 || !profile.lmr_formula
                          ? LateMoveReduction(engine, ply, side, depth, new_depth, m, improving, false)
                          : 0;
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
    if (v >= beta) {
      UpdateKillers(engine, ply, m, v);
      if (profile.history_ordering && quiet) RewardQuietCutoff(state, ply, side, m, depth, quiets, quiet_count, profile.continuation_history);
      if (plain) TTableStore(engine, ply, depth, BOUND_LOWER, beta, m);
      ++stats->zw_cutoffs;
      return beta;
    }
    if (quiet && quiet_count < QUIETS_KEPT) quiets[quiet_count++] = m;
  } while ((m = NextMove(list, &deferred)) != 0);

  if (plain) TTableStore(engine, ply, depth, BOUND_UPPER, beta - 1, NULL_MOVE);
  return beta - 1;
}

int32_t SearchPV(int32_t alpha, int32_t beta, int ply, int depth, Engine* engine) {
  Position* pos = &engine->pos;
  SearchState* state = &engine->state;
  SearchStats* stats = &state->stats;
  SearchPly* node = &state->plies[ply];
  MoveList* list = &node->list;
  const Profile& profile = *engine->profile;

  // The row is ended first, so that a node left through the draw test or the table hands
  // its parent no moves that an earlier sibling wrote there.
  node->pv[ply] = NULL_MOVE;
  NodeEntryCheck(engine, ply);
  InitNodeList(engine, ply);
  if (IsDraw(pos) != 0) return 0;

  if (profile.mate_distance_pruning) {
    const int32_t best_possible = MATE - ply - 1;
    const int32_t worst_possible = ply - MATE;
    if (best_possible <= alpha) return alpha;
    if (worst_possible >= beta) return beta;
    if (best_possible < beta) beta = best_possible;
    if (worst_possible > alpha) alpha = worst_possible;
  }

  // Step 1: table probe; an exact value inside the window ends the node with its move.
  int32_t v = alpha;
  const int r = TTableQuery(engine, &v, beta, ply, depth);
  if (r == 2) {
    ++stats->tt_hits;
    return alpha;
  }
  if (r == 4) {
    ++stats->tt_hits;
    return beta;
  }
  if (r == 1) {
    ++stats->tt_hits;
    if (v >= beta) return v;
    // The table knows this move only, not its continuation; the line gets it only if it is
    // legal here (other threads write the table too).
    node->pv[ply] = IsLegalMove(list, list->hash_move) ? list->hash_move : NULL_MOVE;
    if (ply + 1 < MAX_PLY) node->pv[ply + 1] = NULL_MOVE;
    return v;
  }

  if (depth == 0) return Quiesce(alpha, beta, ply, NO_EVAL, engine);

  const bool in_check = pos->in_check != 0;
  bool improving = false;
  if (profile.history_ordering) {
    const int32_t eval = in_check ? NO_EVAL : Evaluate(engine, -MATE, MATE);
    node->static_eval = eval;
    const int32_t before = ply >= 2 ? state->plies[ply - 2].static_eval : NO_EVAL;
    improving = eval != NO_EVAL && (before == NO_EVAL || eval > before);
  }

  // Step 2: internal iterative deepening finds a first move to search when the table has none.
  if (list->hash_move == 0 && depth > 2) {
    ++stats->iid_calls;
    SearchPV(alpha, beta, ply, depth - 2, engine);
    InitNodeList(engine, ply);
    TTableBestMove(engine, &list->hash_move);
  } else if (list->hash_move != 0) {
    ++stats->tt_moves;
  }

  int singular = 0;
  if (profile.singular_depth != 0 && depth >= profile.singular_depth && list->hash_move != NULL_MOVE &&
      ply + depth < MAX_PLY - 4) {
    // A PV node is not cut on the others' bound: its exact score is wanted.
    singular = SingularTest(engine, ply, depth, beta) == SINGULAR_ALONE ? 1 : 0;
  }

  // Step 3: the first move with the open window, the others with a zero window first.
  GenerateLegalMoves(list);
  if (profile.history_ordering)
    ScoreMovesByHistory(state, ply, profile.continuation_history, profile.counter_moves);
  else
    ScoreMoves(node);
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
    if (profile.continuation_history) NoteMove(state, ply, side, m);
    ApplyReducibleRule(engine, ply, m);
    int extension = profile.check_extension && pos->in_check && ply + depth < MAX_PLY - 4 ? 1 : 0;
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
    if (v > alpha) {
      if (v >= beta) {
        UpdateKillers(engine, ply, m, v);
        if (profile.history_ordering && quiet) RewardQuietCutoff(state, ply, side, m, depth, quiets, quiet_count, profile.continuation_history);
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

  if (profile.history_ordering && best != NULL_MOVE && IsQuietMove(best)) {
    // A quiet best move of a PV node earns what a cutoff would (the moves before it lose).
    int before = 0;
    while (before < quiet_count && quiets[before] != best) ++before;
    RewardQuietCutoff(state, ply, side, best, depth, quiets, before, profile.continuation_history);
  }
  TTableStore(engine, ply, depth, flag, alpha, best);
  return alpha;
}
