#include "search/threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "search/busy.h"
#include "search/control.h"
#include "search/iteration.h"
#include "search/root.h"
#include "search/ttable.h"

namespace {

struct Helper {
  int index = 0;  // 1 .. threads - 1
  std::unique_ptr<Engine> engine;
  std::thread thread;

  // Published by the helper at its check points and at its end, read by the main thread.
  std::atomic<int64_t> nodes{0};
  std::atomic<int64_t> tb_hits{0};
  std::atomic<int32_t> filled{0};  // table entries this search's stores filled

  // Written by the main thread before a start. The root list is copied here, not into the
  // helper's search state, which the helper clears itself on its own thread.
  int32_t root_count = 0;
  MoveEntry root[MAX_MOVES];
  Bitboard root_pinned = 0;
  int32_t last_depth = 0;  // the deepest iteration; below 1, none
  int32_t depth_limit = 0;  // the search's depth limit, 0 for none
  int32_t pawn_cache_mb = 0;
  int64_t start_time = 0;

  // Written by the helper, read by the main thread once the helper is idle.
  int32_t completed = 0;
  PvLine line{};  // the principal line of that iteration

  // The helper's own: the engine its pawn cache was filled by, the table count at the start.
  uint8_t cache_reference_engine = 0;
  int32_t used_at_start = 0;
};

}  // namespace

class ThreadPool {
 public:
  std::vector<std::unique_ptr<Helper>> helpers;

  std::mutex mutex;
  std::condition_variable wake;  // helpers wait here for a search or the end
  std::condition_variable idle;  // the main thread waits here for the helpers to finish
  uint64_t generation = 0;       // one more per search
  int running = 0;
  bool quit = false;
  bool searching = false;  // main thread only: between StartHelpers and StopHelpers

  // The main search has stopped: helpers read it at their check points.
  std::atomic<bool> stop{false};
  // A helper completed an iteration at the depth limit or deeper.
  std::atomic<bool> limit_reached{false};
  // The moves being searched, for every thread of the pool and the main search.
  std::unique_ptr<BusyTable> busy = std::make_unique<BusyTable>();
};

namespace {

// The root position with only the part of its history that a search can read (the game so
// far); the rest of the record is rewritten before it is read.
void CopyRootPosition(Position* to, const Position* from) {
  std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), offsetof(Position, history));
  const int kept = std::min(from->halfmove_count + 1, HISTORY_SIZE);
  std::memcpy(static_cast<void*>(to->history), static_cast<const void*>(from->history),
              sizeof(HistoryEntry) * static_cast<size_t>(kept));
}

void RunHelperSearch(ThreadPool* pool, Helper* h) {
  Engine* e = h->engine.get();
  // The evaluation cache is the main engine's; the pawn cache, whose wide entries are read in
  // place, is each helper's own, sized as the main engine's.
  if (e->pawn_cache.entries == nullptr || e->pawn_cache.size_mb != h->pawn_cache_mb)
    PawnCacheAllocate(&e->pawn_cache, h->pawn_cache_mb);
  if (h->cache_reference_engine != e->reference_engine) {
    PawnCacheClear(&e->pawn_cache);
    h->cache_reference_engine = e->reference_engine;
  }

  // The state of a new search, as the main search gets it: the histories of the searches
  // before it kept (and halved) by the engine, cleared by the reference engine.
  ResetSearchState(e);
  e->limits.start_time = h->start_time;  // no clock, no node limit: the main search decides the end
  e->stopped = 0;
  e->searching = 1;
  InitSearch(e);
  if (!e->reference_engine) AgeHistory(e);
  ClearPvLines(e);
  MoveList* root = &e->state.plies[0].list;
  InitMoveList(root, e->state.entries, &e->pos);
  std::memcpy(static_cast<void*>(root->begin), h->root, sizeof(MoveEntry) * static_cast<size_t>(h->root_count));
  root->end = root->begin + h->root_count;
  root->count = root->sort_limit = h->root_count;
  root->pinned = h->root_pinned;

  const IterationFn iterate = EngineIteration(e);
  try {
    // Every depth in turn, as the main search does: threads on one iteration split its moves
    // through the busy table, and the first to complete it ends a search to that depth.
    // Past the depth limit a helper only fills the table: its deeper lines are never reported
    // nor played, since a depth limit holds for the answer too.
    for (int d = 1; d <= h->last_depth; ++d) {
      if (iterate(e, d)) break;
      if (h->depth_limit > 0 && d > h->depth_limit) continue;
      h->completed = d;
      h->line = e->pv_lines[0];
      if (h->depth_limit > 0 && d == h->depth_limit) pool->limit_reached.store(true, std::memory_order_relaxed);
    }
  } catch (const SearchAborted&) {
    // The main search stopped; the position is the root again.
  }
  h->nodes.store(e->state.stats.nodes, std::memory_order_relaxed);
  h->tb_hits.store(e->state.stats.tb_hits, std::memory_order_relaxed);
  h->filled.store(e->ttable.used - h->used_at_start, std::memory_order_relaxed);
}

void HelperLoop(ThreadPool* pool, Helper* h, uint64_t seen) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(pool->mutex);
      pool->wake.wait(lock, [&] { return pool->quit || pool->generation != seen; });
      if (pool->quit) return;
      seen = pool->generation;
    }
    RunHelperSearch(pool, h);
    {
      std::lock_guard<std::mutex> lock(pool->mutex);
      if (--pool->running == 0) pool->idle.notify_all();
    }
  }
}

void EndPool(Engine* engine) { SetSearchThreads(engine, 1); }

constexpr PoolHooks POOL_HOOKS = {ThreadCheckPoint, ClearHelperHistories, EndPool};

void EndThreads(ThreadPool* pool) {
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->quit = true;
  }
  pool->wake.notify_all();
  for (auto& h : pool->helpers) {
    h->thread.join();
    PawnCacheFree(&h->engine->pawn_cache);
  }
  pool->helpers.clear();
}

}  // namespace

void SetSearchThreads(Engine* engine, int threads) {
  threads = std::clamp(threads, 1, MAX_THREADS);
  if (engine->pool != nullptr && static_cast<int>(engine->pool->helpers.size()) == threads - 1) {
    engine->threads = threads;
    return;
  }
  // Resizing ends every helper and starts the new number: rare, and simpler than keeping some.
  if (engine->pool != nullptr) {
    StopHelpers(engine);
    EndThreads(engine->pool);
    delete engine->pool;
    engine->pool = nullptr;
  }
  engine->threads = threads;
  engine->helper_nodes = 0;
  engine->helper_tb_hits = 0;
  engine->busy = nullptr;
  engine->pool_hooks = nullptr;
  if (threads == 1) return;

  ThreadPool* pool = new ThreadPool;
  for (int i = 1; i < threads; ++i) {
    auto h = std::make_unique<Helper>();
    h->index = i;
    h->engine = std::make_unique<Engine>();
    Engine* e = h->engine.get();
    e->host = SilentHost();
    e->reference_engine = engine->reference_engine;
    e->pool = pool;
    e->pool_hooks = &POOL_HOOKS;
    e->thread_index = i;
    e->busy = pool->busy.get();
    e->threads = 1;
    e->multi_pv = 1;
    e->info_depth = 1;
    SetStartPosition(&e->pos);
    pool->helpers.push_back(std::move(h));
  }
  for (auto& h : pool->helpers) h->thread = std::thread(HelperLoop, pool, h.get(), pool->generation);
  engine->pool = pool;
  engine->pool_hooks = &POOL_HOOKS;
  engine->busy = pool->busy.get();
}

void ClearHelperHistories(Engine* engine) {
  if (engine->pool == nullptr || engine->thread_index != 0) return;
  for (auto& h : engine->pool->helpers) ClearHistory(h->engine.get());
}

int HelperThreadCount(const Engine* engine) {
  return engine->pool != nullptr ? static_cast<int>(engine->pool->helpers.size()) : 0;
}

void StartHelpers(Engine* engine) {
  engine->helper_nodes = 0;
  engine->helper_tb_hits = 0;
  ThreadPool* pool = engine->pool;
  if (pool == nullptr || pool->helpers.empty() || engine->thread_index != 0) return;

  const MoveList& list = engine->state.plies[0].list;
  const int32_t depth_limit = engine->limits.depth;
  for (auto& hp : pool->helpers) {
    Helper* h = hp.get();
    Engine* e = h->engine.get();
    CopyRootPosition(&e->pos, &engine->pos);
    e->ttable = engine->ttable;  // the same storage; seq and fill count as the main's
    e->eval_cache = engine->eval_cache;  // the same storage, owned by the main engine
    h->used_at_start = engine->ttable.used;
    e->reference_engine = engine->reference_engine;
    e->fen_version = engine->fen_version;
    e->tb = engine->tb;
    h->start_time = engine->limits.start_time;
    h->root_count = static_cast<int32_t>(list.end - list.begin);
    std::memcpy(static_cast<void*>(h->root), list.begin, sizeof(MoveEntry) * static_cast<size_t>(h->root_count));
    h->root_pinned = list.pinned;
    // Helpers go past a depth limit: an idle helper would fill no entries for the others. One
    // that gets there first ends a single-line search with its line; with MultiPV the lines
    // are the main search's, which must get there itself. A negative limit: no iteration.
    h->last_depth = depth_limit < 0 ? 0 : 63;
    h->depth_limit = engine->multi_pv == 1 && depth_limit >= 1 && depth_limit <= 63 ? depth_limit : 0;
    h->pawn_cache_mb = engine->pawn_cache.size_mb;
    h->completed = 0;
    h->line.moves[0] = NULL_MOVE;
    h->nodes.store(0, std::memory_order_relaxed);
    h->tb_hits.store(0, std::memory_order_relaxed);
    h->filled.store(0, std::memory_order_relaxed);
  }
  pool->stop.store(false, std::memory_order_relaxed);
  pool->limit_reached.store(false, std::memory_order_relaxed);
  // An aborted search leaves its marks behind.
  ClearBusy(pool->busy.get());
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->running = static_cast<int>(pool->helpers.size());
    ++pool->generation;
  }
  pool->searching = true;
  pool->wake.notify_all();
}

void StopHelpers(Engine* engine) {
  ThreadPool* pool = engine->pool;
  if (pool == nullptr || !pool->searching || engine->thread_index != 0) return;
  pool->stop.store(true, std::memory_order_relaxed);
  {
    std::unique_lock<std::mutex> lock(pool->mutex);
    pool->idle.wait(lock, [&] { return pool->running == 0; });
  }
  pool->searching = false;
  int64_t nodes = 0;
  int64_t tb_hits = 0;
  int64_t filled = engine->ttable.used;
  for (auto& h : pool->helpers) {
    nodes += h->nodes.load(std::memory_order_relaxed);
    tb_hits += h->tb_hits.load(std::memory_order_relaxed);
    filled += h->filled.load(std::memory_order_relaxed);
  }
  engine->helper_nodes = nodes;
  engine->helper_tb_hits = tb_hits;
  // Two threads can fill one empty entry at once and both count it.
  engine->ttable.used = static_cast<int32_t>(std::min<int64_t>(filled, int64_t{4} * engine->ttable.bucket_count));
}

void TakeDeeperHelperMove(Engine* engine, int depth) {
  ThreadPool* pool = engine->pool;
  if (pool == nullptr || engine->multi_pv != 1) return;
  const Helper* deepest = nullptr;
  for (const auto& h : pool->helpers)
    if (h->completed > depth && (deepest == nullptr || h->completed > deepest->completed)) deepest = h.get();
  if (deepest == nullptr || deepest->line.moves[0] == NULL_MOVE) return;
  // Its line is reported as the last iteration, so that the answer is the line's first move.
  engine->pv_lines[0] = deepest->line;
  engine->best_move = deepest->line.moves[0];
  engine->ponder_move = deepest->line.moves[1];
  ReportIteration(engine);
}

void ThreadCheckPoint(Engine* engine, int ply) {
  ThreadPool* pool = engine->pool;
  if (engine->thread_index == 0) {
    if (!pool->searching) return;
    int64_t nodes = 0;
    for (const auto& h : pool->helpers) nodes += h->nodes.load(std::memory_order_relaxed);
    engine->helper_nodes = nodes;
    // A helper has the depth asked for: the search's own end, as a node limit is, so an
    // infinite or ponder search still waits for the GUI.
    if (pool->limit_reached.load(std::memory_order_relaxed)) AbortSearchAtNodeLimit(engine, ply);
    return;
  }
  Helper* h = pool->helpers[static_cast<size_t>(engine->thread_index - 1)].get();
  h->nodes.store(engine->state.stats.nodes, std::memory_order_relaxed);
  h->tb_hits.store(engine->state.stats.tb_hits, std::memory_order_relaxed);
  h->filled.store(engine->ttable.used - h->used_at_start, std::memory_order_relaxed);
  if (pool->stop.load(std::memory_order_relaxed)) AbortSearch(engine, ply);
}

int64_t SearchedNodes(const Engine* engine) {
  const ThreadPool* pool = engine->pool;
  if (pool == nullptr || !pool->searching) return engine->state.stats.nodes + engine->helper_nodes;
  int64_t nodes = engine->state.stats.nodes;
  for (const auto& h : pool->helpers) nodes += h->nodes.load(std::memory_order_relaxed);
  return nodes;
}

int64_t SearchedTbHits(const Engine* engine) {
  const ThreadPool* pool = engine->pool;
  if (pool == nullptr || !pool->searching) return engine->state.stats.tb_hits + engine->helper_tb_hits;
  int64_t hits = engine->state.stats.tb_hits;
  for (const auto& h : pool->helpers) hits += h->tb_hits.load(std::memory_order_relaxed);
  return hits;
}

double SearchedTableFill(const Engine* engine) {
  const TTable* table = &engine->ttable;
  const ThreadPool* pool = engine->pool;
  if (pool == nullptr || !pool->searching || table->bucket_count <= 0) return TTableFill(table);
  int64_t used = table->used;
  for (const auto& h : pool->helpers) used += h->filled.load(std::memory_order_relaxed);
  return std::min(1000.0, static_cast<double>(used) * 250.0 / table->bucket_count);
}
