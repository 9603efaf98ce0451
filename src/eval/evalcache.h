// Direct-mapped cache of full static evaluations, White-relative.
#pragma once

#include "board/position.h"

struct EvalCacheEntry {
  uint64_t poskey;
  int32_t value;
};

struct EvalCache {
  int32_t entry_count;
  uint32_t mask;
  int32_t size_mb;
  EvalCacheEntry* entries;  // null when no storage could be obtained
};

// Inline: every evaluation asks, and most searches find the answer here.
inline int EvalCacheQuery(const EvalCache* cache, const Position* pos, int32_t* value) {
  if (cache->entries == nullptr) return 0;
  const EvalCacheEntry* e = &cache->entries[static_cast<uint32_t>(pos->poskey) & cache->mask];
  if (e->poskey != pos->poskey) return 0;
  *value = e->value;
  return 1;
}

inline void EvalCacheStore(EvalCache* cache, const Position* pos, int32_t value) {
  if (cache->entries == nullptr) return;
  EvalCacheEntry* e = &cache->entries[static_cast<uint32_t>(pos->poskey) & cache->mask];
  e->poskey = pos->poskey;
  e->value = value;
}

int EvalCacheAllocate(EvalCache* cache, int mb);
void EvalCacheClear(EvalCache* cache);
void EvalCacheFree(EvalCache* cache);
