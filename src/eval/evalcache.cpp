#include "eval/evalcache.h"

#include <cstring>

#include "core/slots.h"

static_assert(sizeof(EvalCacheEntry) == 16);

int EvalCacheQuery(const EvalCache* cache, const Position* pos, int32_t* value) {
  if (cache->entries == nullptr) return 0;
  const EvalCacheEntry* e = &cache->entries[static_cast<uint32_t>(pos->poskey) & cache->mask];
  if (e->poskey != pos->poskey) return 0;
  *value = e->value;
  return 1;
}

void EvalCacheStore(EvalCache* cache, const Position* pos, int32_t value) {
  if (cache->entries == nullptr) return;
  EvalCacheEntry* e = &cache->entries[static_cast<uint32_t>(pos->poskey) & cache->mask];
  e->poskey = pos->poskey;
  e->value = value;
}

int EvalCacheAllocate(EvalCache* cache, int mb) {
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
