/*
 * Manages the evaluation cache's table; the entry count and mask obtained on allocation serve the
 * later clear, free and lookups.
 */
#include "eval/evalcache.h"

#include <cstring>

#include "core/slots.h"

// 8 bytes of check, 4 of value, 4 of padding.
static_assert(sizeof(EvalCacheEntry) == 16);

int EvalCacheAllocate(EvalCache* cache, int mb) {
  cache->size_mb = mb;
  cache->entries = static_cast<EvalCacheEntry*>(AllocateTableSlots(
      cache->entries, mb, sizeof(EvalCacheEntry), int64_t{1} << 30, &cache->entry_count, &cache->mask));
  return cache->entries != nullptr;
}

void EvalCacheClear(EvalCache* cache) {
  if (cache->entries == nullptr) return;
  ClearSlots(cache->entries, cache->entry_count, sizeof(EvalCacheEntry));
}

void EvalCacheFree(EvalCache* cache) {
  if (cache->entries == nullptr) return;
  FreeSlots(cache->entries, cache->entry_count, sizeof(EvalCacheEntry));
  // Null turns later queries into misses.
  cache->entries = nullptr;
}
