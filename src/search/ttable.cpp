#include "search/ttable.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "board/display.h"
#include "board/notation.h"
#include "core/check.h"
#include "search/engine.h"

// The largest table: 2^29 buckets keep the entry count (4 per bucket) and `used` inside 32 bits.
static constexpr int64_t MAX_BUCKETS = int64_t{1} << 29;

int TTableAllocate(TTable* table, int mb) {
  TTableFree(table);
  table->size_mb = mb;
  table->used = 0;
  table->buckets = static_cast<TTBucket*>(
      AllocateTableSlots(mb, sizeof(TTBucket), MAX_BUCKETS, &table->bucket_count, &table->mask));
  return table->buckets != nullptr;
}

void TTableClear(TTable* table) {
  if (table->buckets == nullptr) return;
  ClearSlots(table->buckets, table->bucket_count, sizeof(TTBucket));
  table->used = 0;
}

void TTableFree(TTable* table) {
  if (table->buckets == nullptr) return;
  FreeSlots(table->buckets, table->bucket_count, sizeof(TTBucket));
  table->buckets = nullptr;
}

void TTableNextSeq(TTable* table) { table->seq = (table->seq + 1) & 15; }

double TTableFill(const TTable* table) {
  if (table->bucket_count <= 0) return 0.0;
  // Per mille of the 4 * bucket_count entries.
  return table->used * 250.0 / table->bucket_count;
}

uint64_t PackInfo(int flags, int depth, int seq, Move best, int value) {
  const uint64_t info = (static_cast<uint64_t>(flags) & 7) |
                        (static_cast<uint64_t>(depth) & 127) << INFO_DEPTH_SHIFT |
                        (static_cast<uint64_t>(seq) & 15) << INFO_SEQ_SHIFT |
                        static_cast<uint64_t>(best) << INFO_BEST_SHIFT |
                        (static_cast<uint64_t>(static_cast<int64_t>(value) + INFO_VALUE_BIAS) & 0x3FFFF)
                            << INFO_VALUE_SHIFT;
  ZARN_CHECK(InfoFlags(info) == flags, __FILE__, "PackInfo");
  ZARN_CHECK(InfoDepth(info) == depth, __FILE__, "PackInfo");
  ZARN_CHECK(InfoSeq(info) == seq, __FILE__, "PackInfo");
  ZARN_CHECK(InfoBest(info) == best, __FILE__, "PackInfo");
  ZARN_CHECK(InfoValue(info) == value, __FILE__, "PackInfo");
  return info;
}

[[noreturn]] [[gnu::cold]] static void MateScoreFailed(const Position* pos, int32_t value, int ply,
                                                       const char* caller) {
  PrintBoard(stdout, pos);
  std::printf("# %s: value = %d ply = %d\n", caller, value, ply);
  CheckFailed("-29999 <= value && value <= 29999", __FILE__, __LINE__, caller);
}

void AssertMateScore(const Position* pos, int32_t value, int ply, const char* caller) {
  if (value < -MATE_BOUND || value > MATE_BOUND) [[unlikely]]
    MateScoreFailed(pos, value, ply, caller);
}

// Mate scores count plies from the root; the table keeps them counted from the node,
// so a mate found through a transposition at another ply reads right.
static inline int32_t ToNodeRelative(int32_t value, int ply) {
  if (value > MATE_THRESHOLD) return value + ply - 1;
  if (value < -MATE_THRESHOLD) return value - ply + 1;
  return value;
}

static inline int32_t FromNodeRelative(int32_t value, int ply) {
  if (value > MATE_THRESHOLD) return value + 1 - ply;
  if (value < -MATE_THRESHOLD) return value + ply - 1;
  return value;
}

// A bound just beyond the mate range (beta or beta - 1 of a zero window next to a mate,
// or such a bound read back at a smaller ply) stays true when pulled into the range:
// no real score lies beyond it.
static inline int32_t ClampBound(int32_t value) { return std::clamp(value, -MATE_BOUND, MATE_BOUND); }

static inline TTBucket* BucketOf(const TTable* table, uint64_t key) {
  return &table->buckets[static_cast<uint32_t>(key) & table->mask];
}

static inline const TTEntry* FindEntry(const TTable* table, uint64_t key) {
  if (table->buckets == nullptr) return nullptr;
  const TTBucket* bucket = BucketOf(table, key);
  for (const TTEntry& e : bucket->entry)
    if (e.key == key) return &e;
  return nullptr;
}

int TTableQuery(Engine* engine, int32_t* value, int32_t beta, int ply, int depth) {
  const Position* pos = &engine->pos;
  Move* hash_move = &engine->state.plies[ply].list.hash_move;
  *hash_move = 0;
  const TTEntry* e = FindEntry(&engine->ttable, pos->poskey);
  if (e == nullptr) return 0;
  const uint64_t info = e->info;
  // The move is worth trying first whatever the depth or bound.
  *hash_move = InfoBest(info);
  const int flags = InfoFlags(info);
  if (flags == 0) return 0;
  int32_t s = InfoValue(info);
  const int d = InfoDepth(info);
  int result = 0;
  if (flags == BOUND_UPPER && d - 3 <= depth && s < beta) result = AVOID_NULL;
  if (d < depth) return result;
  s = FromNodeRelative(s, ply);
  if (flags == BOUND_EXACT)
    AssertMateScore(pos, s, ply, "TTableQuery()");
  else
    s = ClampBound(s);
  switch (flags) {
    case BOUND_UPPER:
      return s <= *value ? 2 : result;
    case BOUND_LOWER:
      return s >= beta ? 4 : 0;
    case BOUND_EXACT:
      *value = s;
      return 1;
    default:
      return result;
  }
}

void TTableStore(Engine* engine, int ply, int depth, int flags, int32_t value, Move best) {
  const Position* pos = &engine->pos;
  TTable* table = &engine->ttable;
  if (flags != BOUND_EXACT) value = ClampBound(value);
  AssertMateScore(pos, value, ply, "TTableStore()");
  value = ToNodeRelative(value, ply);
  if (table->buckets == nullptr) return;

  const uint64_t key = pos->poskey;
  TTEntry* entries = BucketOf(table, key)->entry;
  TTEntry* chosen = nullptr;
  for (int i = 0; i < 4; ++i) {
    if (InfoFlags(entries[i].info) == 0 || entries[i].key == key) {
      chosen = &entries[i];
      break;
    }
  }
  if (chosen == nullptr) {
    // Bucket full of other positions: the shallowest entry of an earlier search goes
    // first; only when all four are from this search does the shallowest of them go.
    for (int i = 0; i < 4; ++i) {
      if (InfoSeq(entries[i].info) == table->seq) continue;
      if (chosen == nullptr || InfoDepth(entries[i].info) < InfoDepth(chosen->info)) chosen = &entries[i];
    }
    if (chosen == nullptr) {
      chosen = &entries[0];
      for (int i = 1; i < 4; ++i)
        if (InfoDepth(entries[i].info) < InfoDepth(chosen->info)) chosen = &entries[i];
    }
  }

  const bool same_position = InfoFlags(chosen->info) != 0 && chosen->key == key;
  // An entry taken over from another position must not hand that position's move on.
  if (best == 0 && same_position) best = InfoBest(chosen->info);
  if (InfoFlags(chosen->info) == 0) ++table->used;
  chosen->key = key;
  chosen->info = PackInfo(flags, depth, table->seq, best, value);
}

void TTableBestMove(Engine* engine, Move* move) {
  *move = 0;
  const TTEntry* e = FindEntry(&engine->ttable, engine->pos.poskey);
  if (e != nullptr) *move = InfoBest(e->info);
}

bool TTableEntry(Engine* engine, int ply, int* flags, int* depth, int32_t* value) {
  const TTEntry* e = FindEntry(&engine->ttable, engine->pos.poskey);
  if (e == nullptr || InfoFlags(e->info) == 0) return false;
  *flags = InfoFlags(e->info);
  *depth = InfoDepth(e->info);
  *value = ClampBound(FromNodeRelative(InfoValue(e->info), ply));
  return true;
}

void TTableDump(Engine* engine) {
  const Position* pos = &engine->pos;
  const TTable* table = &engine->ttable;
  std::printf("# Transposition table:\n");
  if (table->buckets == nullptr) return;
  for (const TTEntry& e : BucketOf(table, pos->poskey)->entry) {
    if (e.key != pos->poskey || InfoFlags(e.info) == 0) continue;
    std::printf("# Flag = %d Depth = %d Seq. = %d Value = %d Move = ", InfoFlags(e.info), InfoDepth(e.info),
                InfoSeq(e.info), InfoValue(e.info));
    PrintMove(stdout, InfoBest(e.info), pos, engine->fen_version);
    std::printf("\n");
  }
}
