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
// How much deeper a shared table's entry must be than a bound of the same position to stay.
static constexpr int SHARED_KEEP_PLIES = 3;

int TTableAllocate(TTable* table, int mb) {
  table->size_mb = mb;
  table->used = 0;
  table->buckets = static_cast<TTBucket*>(
      AllocateTableSlots(table->buckets, mb, sizeof(TTBucket), MAX_BUCKETS, &table->bucket_count, &table->mask));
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

// Mate and tablebase scores count plies from the root; the table keeps them counted from
// the node, so a result found through a transposition at another ply reads right.
static inline int32_t ToNodeRelative(int32_t value, int ply) {
  if (value > PROVEN_THRESHOLD) return value + ply - 1;
  if (value < -PROVEN_THRESHOLD) return value - ply + 1;
  return value;
}

static inline int32_t FromNodeRelative(int32_t value, int ply) {
  if (value > PROVEN_THRESHOLD) return value + 1 - ply;
  if (value < -PROVEN_THRESHOLD) return value + ply - 1;
  return value;
}

// A bound just beyond the mate range (beta or beta - 1 of a zero window next to a mate,
// or such a bound read back at a smaller ply) stays true when pulled into the range:
// no real score lies beyond it.
static inline int32_t ClampBound(int32_t value) { return std::clamp(value, -MATE_BOUND, MATE_BOUND); }

static inline TTBucket* BucketOf(const TTable* table, uint64_t key) {
  return &table->buckets[static_cast<uint32_t>(key) & table->mask];
}

// The info word stored for key, read once; false on a miss. Both words are read before the
// key test, so the info handed out is the one that passed it.
static inline bool ProbeEntry(const TTable* table, uint64_t key, uint64_t* info) {
  if (table->buckets == nullptr) return false;
  for (const TTEntry& e : BucketOf(table, key)->entry) {
    const uint64_t word = LoadWord(e.info);
    if ((LoadWord(e.key) ^ word) == key) {
      *info = word;
      return true;
    }
  }
  return false;
}

int TTableQuery(Engine* engine, int32_t* value, int32_t beta, int ply, int depth) {
  const Position* pos = &engine->pos;
  Move* hash_move = &engine->state.plies[ply].list.hash_move;
  *hash_move = 0;
  uint64_t info = 0;
  if (!ProbeEntry(&engine->ttable, pos->poskey, &info)) return 0;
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
      return s <= *value ? BOUND_UPPER : result;
    case BOUND_LOWER:
      return s >= beta ? BOUND_LOWER : 0;
    case BOUND_EXACT:
      *value = s;
      return BOUND_EXACT;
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
  // One reading of the bucket; other threads may rewrite it meanwhile, and the choice made
  // on this reading is as good as any.
  uint64_t infos[4];
  uint64_t keys[4];
  for (int i = 0; i < 4; ++i) {
    infos[i] = LoadWord(entries[i].info);
    keys[i] = LoadWord(entries[i].key) ^ infos[i];
  }
  int chosen = -1;
  for (int i = 0; i < 4; ++i) {
    if (InfoFlags(infos[i]) == 0 || keys[i] == key) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) {
    // Bucket full of other positions: the shallowest entry of an earlier search goes
    // first; only when all four are from this search does the shallowest of them go.
    for (int i = 0; i < 4; ++i) {
      if (InfoSeq(infos[i]) == table->seq) continue;
      if (chosen < 0 || InfoDepth(infos[i]) < InfoDepth(infos[chosen])) chosen = i;
    }
    if (chosen < 0) {
      chosen = 0;
      for (int i = 1; i < 4; ++i)
        if (InfoDepth(infos[i]) < InfoDepth(infos[chosen])) chosen = i;
    }
  }

  const bool same_position = InfoFlags(infos[chosen]) != 0 && keys[chosen] == key;
  // With threads on one table, a bound of a position searched with little depth left does not
  // throw away this search's entry of it from much more: another thread reached it sooner, and
  // losing that result sends every thread through the subtree again, which in small endings,
  // where positions recur at many depths, makes a search to a fixed depth take up to a hundred
  // times as long. One thread keeps the plain rule.
  if (same_position && engine->pool != nullptr && flags != BOUND_EXACT && InfoSeq(infos[chosen]) == table->seq &&
      InfoDepth(infos[chosen]) > depth + SHARED_KEEP_PLIES)
    return;
  // An entry taken over from another position must not hand that position's move on.
  if (best == 0 && same_position) best = InfoBest(infos[chosen]);
  if (InfoFlags(infos[chosen]) == 0) ++table->used;
  const uint64_t info = PackInfo(flags, depth, table->seq, best, value);
  StoreWord(entries[chosen].info, info);
  StoreWord(entries[chosen].key, key ^ info);
}

void TTableBestMove(Engine* engine, Move* move) {
  uint64_t info = 0;
  *move = ProbeEntry(&engine->ttable, engine->pos.poskey, &info) ? InfoBest(info) : 0;
}

bool TTableEntry(Engine* engine, int ply, int* flags, int* depth, int32_t* value) {
  uint64_t info = 0;
  if (!ProbeEntry(&engine->ttable, engine->pos.poskey, &info) || InfoFlags(info) == 0) return false;
  *flags = InfoFlags(info);
  *depth = InfoDepth(info);
  *value = ClampBound(FromNodeRelative(InfoValue(info), ply));
  return true;
}

void TTableDump(Engine* engine) {
  const Position* pos = &engine->pos;
  const TTable* table = &engine->ttable;
  std::printf("# Transposition table:\n");
  if (table->buckets == nullptr) return;
  for (const TTEntry& e : BucketOf(table, pos->poskey)->entry) {
    const uint64_t info = LoadWord(e.info);
    if ((LoadWord(e.key) ^ info) != pos->poskey || InfoFlags(info) == 0) continue;
    std::printf("# Flag = %d Depth = %d Seq. = %d Value = %d Move = ", InfoFlags(info), InfoDepth(info),
                InfoSeq(info), InfoValue(info));
    PrintMove(stdout, InfoBest(info), pos, engine->fen_version);
    std::printf("\n");
  }
}
