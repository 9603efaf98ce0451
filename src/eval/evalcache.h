// Direct-mapped cache of full static evaluations, White-relative.
#pragma once

#include <atomic>

#include "board/position.h"

// check holds the position key XOR the value, so that threads sharing the cache without a lock
// read an entry whose two words come from different stores as a miss. Both words are read and
// written with relaxed atomic accesses, which cost plain moves and keep the race defined.
struct EvalCacheEntry {
  uint64_t check;
  int32_t value;
};

inline uint64_t EvalCacheCheck(uint64_t poskey, int32_t value) { return poskey ^ static_cast<uint32_t>(value); }

struct EvalCache {
  int32_t entry_count;
  uint32_t mask;
  int32_t size_mb;
  EvalCacheEntry* entries;  // null when no storage could be obtained
};

// Inline: every evaluation asks, and most searches find the answer here.
inline int EvalCacheQuery(const EvalCache* cache, const Position* pos, int32_t* value) {
  if (cache->entries == nullptr) return 0;
  EvalCacheEntry* e = &cache->entries[static_cast<uint32_t>(pos->poskey) & cache->mask];
  const int32_t v = std::atomic_ref<int32_t>(e->value).load(std::memory_order_relaxed);
  if (std::atomic_ref<uint64_t>(e->check).load(std::memory_order_relaxed) != EvalCacheCheck(pos->poskey, v)) return 0;
  *value = v;
  return 1;
}

inline void EvalCacheStore(EvalCache* cache, const Position* pos, int32_t value) {
  if (cache->entries == nullptr) return;
  EvalCacheEntry* e = &cache->entries[static_cast<uint32_t>(pos->poskey) & cache->mask];
  std::atomic_ref<uint64_t>(e->check).store(EvalCacheCheck(pos->poskey, value), std::memory_order_relaxed);
  std::atomic_ref<int32_t>(e->value).store(value, std::memory_order_relaxed);
}

int EvalCacheAllocate(EvalCache* cache, int mb);
void EvalCacheClear(EvalCache* cache);
void EvalCacheFree(EvalCache* cache);
