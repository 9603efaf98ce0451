/*
 * Creates, resets and switches the engine record and manages its tables and histories. ResetEngine
 * restores everything to defaults and leaves the tables freed, so AllocateTables must follow
 * before a search. ResetSearchState is the lighter step between searches: it keeps tables and
 * options, and normally the histories.
 */
#include "search/engine.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "search/ttable.h"

// Each call returns the same record, so a second caller shares it with the first.
Engine* CreateEngine() {
  static Engine engine;
  return &engine;
}

void ResetSearchState(Engine* engine) {
  SearchLimits& limits = engine->limits;
  if (!engine->clock_persists) {
    limits.infinite = 0;
    limits.timed = 0;
    limits.wtime = limits.btime = limits.winc = limits.binc = limits.movestogo = 0;
    limits.start_time = 0;
    limits.elapsed = limits.budget = limits.reserve = limits.soft_budget = 0;
  }
  limits.mate = limits.depth = limits.nodes = limits.movetime = 0;
  limits.searchmoves = 0;
  // Everything but the histories, which the engine keeps for the next search (the reference
  // engine does not).
  SearchState& state = engine->state;
  state.iteration = 0;
  state.root_material[WHITE] = state.root_material[BLACK] = 0;
  std::memset(state.entries, 0, sizeof state.entries);
  std::memset(state.plies, 0, sizeof state.plies);
  state.stats = SearchStats{};
  state.progress_nodes = 0;
  if (engine->reference_engine) ClearHistory(engine);
  // Left at 1, so whoever starts a search sets it to 0 after this call.
  engine->stopped = 1;
  engine->pondering = 0;
  engine->searching = 0;
}

SearchHost* SilentHost() {
  static SearchHost silent;
  return &silent;
}

void ResetEngine(Engine* engine) {
  if (engine->pool_hooks != nullptr) engine->pool_hooks->end(engine);
  engine->thread_index = 0;
  // Must come before the records are overwritten below, while they still describe the allocated
  // tables.
  FreeTables(engine);
  engine->ttable = TTable{};
  engine->eval_cache = EvalCache{};
  engine->pawn_cache = PawnCache{};
  engine->ttable.size_mb = DEFAULT_HASH_MB;
  engine->eval_cache.size_mb = DEFAULT_EVAL_CACHE_MB;
  engine->pawn_cache.size_mb = DEFAULT_PAWN_CACHE_MB;
  engine->info_depth = 1;
  engine->multi_pv = 1;
  engine->fen_version = 0;
  engine->move_overhead = DEFAULT_MOVE_OVERHEAD_MS;
  engine->strength = Strength{};
  engine->strength.elo = STRENGTH_ELO_DEFAULT;
  ResetTablebaseSettings(engine);
  engine->debug_mode = 0;
  engine->clock_persists = 0;
  engine->host = SilentHost();
  engine->signals = nullptr;
  engine->reference_engine = 0;
  engine->limits = SearchLimits{};
  engine->best_move = engine->ponder_move = NULL_MOVE;
  ResetSearchState(engine);
  // Needed separately: with reference_engine at 0, ResetSearchState leaves the histories as they
  // are.
  ClearHistory(engine);
  SetStartPosition(&engine->pos);
}

void ClearHistory(Engine* engine) {
  std::memset(&engine->state.history, 0, sizeof engine->state.history);
  if (engine->pool_hooks != nullptr) engine->pool_hooks->clear_histories(engine);
}

// Halving keeps the order of the values roughly but lets new results outweigh old ones sooner.
// Division truncates toward zero, so 7 becomes 3, -7 becomes -3, and 1 or -1 fades to 0.
void AgeHistory(Engine* engine) {
  MoveHistory& h = engine->state.history;
  for (auto& side : h.butterfly)
    for (auto& from : side)
      for (HistoryValue& v : from) v = static_cast<HistoryValue>(v / 2);
  for (auto& a : h.continuation)
    for (auto& b : a)
      for (auto& c : b)
        for (HistoryValue& v : c) v = static_cast<HistoryValue>(v / 2);
}

void SelectEngine(Engine* engine, bool reference) {
  // Choosing the engine already in use keeps its caches and histories.
  if (engine->reference_engine == reference) return;
  engine->reference_engine = reference ? 1 : 0;
  ClearHistory(engine);
  TTableClear(&engine->ttable);
  EvalCacheClear(&engine->eval_cache);
  PawnCacheClear(&engine->pawn_cache);
}

// Sizes come from the records, so a new size_mb takes effect only through a call like this one.
void AllocateTables(Engine* engine) {
  TTableAllocate(&engine->ttable, engine->ttable.size_mb);
  EvalCacheAllocate(&engine->eval_cache, engine->eval_cache.size_mb);
  PawnCacheAllocate(&engine->pawn_cache, engine->pawn_cache.size_mb);
}

void FreeTables(Engine* engine) {
  TTableFree(&engine->ttable);
  EvalCacheFree(&engine->eval_cache);
  PawnCacheFree(&engine->pawn_cache);
}
