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

int EvalCacheQuery(const EvalCache* cache, const Position* pos, int32_t* value);
void EvalCacheStore(EvalCache* cache, const Position* pos, int32_t value);
int EvalCacheAllocate(EvalCache* cache, int mb);
void EvalCacheClear(EvalCache* cache);
void EvalCacheFree(EvalCache* cache);
