#include "eval/evalcache.h"

#include <cstring>

#include "core/slots.h"

static_assert(sizeof(EvalCacheEntry) == 16);

int EvalCacheAllocate(EvalCache* cache, int mb) {
  if (cache->entries != nullptr && cache->entry_count == CacheSlotCount(mb, sizeof(EvalCacheEntry))) {
    cache->size_mb = mb;
    EvalCacheClear(cache);  // the size asked for: emptied, as TTableAllocate does
    return 1;
  }
  EvalCacheFree(cache);
  cache->size_mb = mb;
  cache->entries = static_cast<EvalCacheEntry*>(
      AllocateTableSlots(mb, sizeof(EvalCacheEntry), int64_t{1} << 30, &cache->entry_count, &cache->mask));
  return cache->entries != nullptr;
}

void EvalCacheClear(EvalCache* cache) {
  if (cache->entries == nullptr) return;
  ClearSlots(cache->entries, cache->entry_count, sizeof(EvalCacheEntry));
}

void EvalCacheFree(EvalCache* cache) {
  if (cache->entries == nullptr) return;
  FreeSlots(cache->entries, cache->entry_count, sizeof(EvalCacheEntry));
  cache->entries = nullptr;
}
