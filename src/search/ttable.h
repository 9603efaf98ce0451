// Transposition table: four 16-byte entries per 64-byte bucket, packed info word.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/slots.h"
#include "core/types.h"

struct Engine;
struct Position;

// Stored bound kinds (the info word's flags) and the extra result code of TTableQuery.
inline constexpr int BOUND_EXACT = 1;
inline constexpr int BOUND_UPPER = 2;
inline constexpr int BOUND_LOWER = 4;
inline constexpr int AVOID_NULL = 8;

// Scores beyond this are mate scores: the table keeps them counted from the node.
inline constexpr int32_t MATE_THRESHOLD = 29936;
// Scores beyond this are proven: mates, and the tablebase wins of the engine's own search
// (28000 .. 29800), which the table keeps counted from the node like mates. No evaluation
// comes near it.
inline constexpr int32_t PROVEN_THRESHOLD = 27000;
// No search score lies outside -MATE_BOUND .. MATE_BOUND.
inline constexpr int32_t MATE_BOUND = 29999;
// A score that the reports show as a mate: one within MAX_PLY plies of the root.
inline constexpr bool IsMateScore(int32_t score) { return score >= MATE_THRESHOLD || score <= -MATE_THRESHOLD; }

// info word, from the least significant bit:
//   bits  0-2   flags  0 empty, BOUND_EXACT, BOUND_UPPER, BOUND_LOWER
//   bits  3-9   depth  0 .. 127 (the search stores 0 .. 62)
//   bits 10-13  seq    search sequence number of the store
//   bits 14-45  best   best Move, 0 for none
//   bits 46-63  value  node-relative value + 32767
inline constexpr int INFO_DEPTH_SHIFT = 3;
inline constexpr int INFO_SEQ_SHIFT = 10;
inline constexpr int INFO_BEST_SHIFT = 14;
inline constexpr int INFO_VALUE_SHIFT = 46;
inline constexpr int32_t INFO_VALUE_BIAS = 32767;

inline constexpr int InfoFlags(uint64_t info) { return static_cast<int>(info & 7); }
inline constexpr int InfoDepth(uint64_t info) { return static_cast<int>((info >> INFO_DEPTH_SHIFT) & 127); }
inline constexpr int InfoSeq(uint64_t info) { return static_cast<int>((info >> INFO_SEQ_SHIFT) & 15); }
inline constexpr Move InfoBest(uint64_t info) { return static_cast<Move>(info >> INFO_BEST_SHIFT); }
inline constexpr int32_t InfoValue(uint64_t info) {
  return static_cast<int32_t>(info >> INFO_VALUE_SHIFT) - INFO_VALUE_BIAS;
}

// key holds the position key XOR the info word. Threads read and write entries without a
// lock; an entry whose two words come from different stores then fails the key test and
// reads as a miss. Both words are read and written with relaxed atomic accesses, which cost
// plain moves and keep the race defined.
struct TTEntry {
  uint64_t key;
  uint64_t info;
};

inline uint64_t LoadWord(const uint64_t& word) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(word)).load(std::memory_order_relaxed);
}
inline void StoreWord(uint64_t& word, uint64_t value) {
  std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}
// The position key an entry was stored for (0 for an empty entry).
inline uint64_t EntryKey(const TTEntry& e) { return LoadWord(e.key) ^ LoadWord(e.info); }

struct alignas(64) TTBucket {
  TTEntry entry[4];
};
static_assert(sizeof(TTEntry) == 16 && sizeof(TTBucket) == 64);

struct TTable {
  int32_t bucket_count;
  uint32_t mask;
  int32_t size_mb;
  int32_t seq;
  int32_t used;
  TTBucket* buckets;  // null when no storage could be obtained: every probe misses, every store is dropped
};


// Starts loading the bucket of key, so that the probe of the node just entered finds it in
// cache: the probe is the first memory access of every node and mostly a miss otherwise.
inline void TTablePrefetch(const TTable* table, uint64_t key) {
  if (table->buckets != nullptr) __builtin_prefetch(&table->buckets[static_cast<uint32_t>(key) & table->mask]);
}

int TTableAllocate(TTable* table, int mb);
void TTableClear(TTable* table);
void TTableFree(TTable* table);
void TTableNextSeq(TTable* table);
double TTableFill(const TTable* table);
uint64_t PackInfo(int flags, int depth, int seq, Move best, int value);
// Ends the process (after printing the board, caller, value and ply) when value is
// outside -MATE_BOUND .. MATE_BOUND.
void AssertMateScore(const Position* pos, int32_t value, int ply, const char* caller);

// ply is the ply of the probing or storing node, 0 .. MAX_PLY - 1. Sets the ply's hash move
// from any entry, and answers with what an entry of at least depth settles: BOUND_UPPER (its
// bound is at most *value), BOUND_LOWER (at least beta), BOUND_EXACT (*value set to it),
// AVOID_NULL (an upper bound below beta that settles nothing, from an entry at most three
// plies deeper: a null move would likely fail), or 0.
int TTableQuery(Engine* engine, int32_t* value, int32_t beta, int ply, int depth);
void TTableStore(Engine* engine, int ply, int depth, int flags, int32_t value, Move best);
void TTableBestMove(Engine* engine, Move* move);
// The entry of the engine's position as the node at ply reads it: true with its bound
// flags, depth and value (mate scores counted from the root) when there is one.
bool TTableEntry(Engine* engine, int ply, int* flags, int* depth, int32_t* value);
void TTableDump(Engine* engine);
