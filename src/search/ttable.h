// Transposition table: four 16-byte entries per 64-byte bucket, packed info word.
#pragma once

#include <cstdint>

#include "core/types.h"

struct Engine;

inline constexpr int BOUND_EXACT = 1;
inline constexpr int BOUND_UPPER = 2;
inline constexpr int BOUND_LOWER = 4;
inline constexpr int AVOID_NULL = 8;

struct TTEntry {
  uint64_t key;
  uint64_t info;
};

struct TTBucket {
  TTEntry entry[4];
};

struct TTable {
  int32_t bucket_count;
  uint32_t mask;
  int32_t size_mb;
  int32_t seq;
  int32_t used;
  TTBucket* buckets;  // null when no storage could be obtained
};

// Slots of slot_bytes for mb megabytes, rounded up to a power of two, at least 1.
int64_t CacheSlotCount(int64_t mb, int64_t slot_bytes);
// Zero-filled storage of count slots, or null; never throws.
void* AllocateSlots(int64_t count, int64_t slot_bytes);

int TTableAllocate(TTable* table, int mb);
void TTableClear(TTable* table);
void TTableFree(TTable* table);
void TTableNextSeq(TTable* table);
double TTableFill(const TTable* table);
uint64_t PackInfo(int flags, int depth, int seq, Move best, int value);

int TTableQuery(Engine* engine, int32_t* value, int32_t beta, int ply, int depth);
void TTableStore(Engine* engine, int ply, int depth, int flags, int32_t value, Move best);
void TTableBestMove(Engine* engine, Move* move);
void TTableDump(Engine* engine);
