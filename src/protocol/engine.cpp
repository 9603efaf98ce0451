/*
 * Sets up the process-wide tables and the single Engine record, and clears that record between
 * games and searches. ResetEngine only stores default table sizes; AllocateTables reads them from
 * the records, so it has to come later, after any change of size. ResetSearchState clears what
 * belongs to one search and also serves as a step of the full reset.
 */
#include "protocol/engine.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "search/alphabeta.h"
#include "search/ttable.h"

// A pointer to the Engine serves wherever a pointer to its Position is expected.
static_assert(std::is_standard_layout_v<Engine>);
static_assert(offsetof(Engine, pos) == 0);

Engine* CreateEngine() {
  static Engine engine;
  return &engine;
}

void InitProgram() {
  RandomSeed();
  InitAttackTables();
  InitZobristKeys();
  InitLmrTables();
  // Without buffering, each printf reaches the GUI at once and needs no fflush.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
}

void ResetSearchState(Engine* engine) {
  SearchLimits& limits = engine->limits;
  if (engine->protocol == PROTOCOL_UCI) {
    limits.infinite = 0;
    limits.timed = 0;
    limits.wtime = limits.btime = limits.winc = limits.binc = limits.movestogo = 0;
    limits.start_time = 0;
    limits.elapsed = limits.budget = limits.reserve = 0;
  }
  limits.mate = limits.depth = limits.nodes = limits.movetime = 0;
  limits.searchmoves = 0;
  std::memset(&engine->state, 0, sizeof engine->state);
  engine->stopped = 1;
  engine->pondering = 0;
  engine->searching = 0;
}

void ResetEngine(Engine* engine, int protocol) {
  // Has to come first: the blank records assigned below would otherwise overwrite the old tables'
  // records before they are freed.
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
  engine->protocol = protocol;
  engine->debug_mode = 0;
  engine->xboard_game = nullptr;
  engine->limits = SearchLimits{};
  engine->best_move = engine->ponder_move = NULL_MOVE;
  // Needs engine->protocol already set, because ResetSearchState tests it to decide whether the
  // clock fields are cleared.
  ResetSearchState(engine);
  SetStartPosition(&engine->pos);
}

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
