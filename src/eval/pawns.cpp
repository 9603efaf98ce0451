#include "eval/pawns.h"

#include <cstring>

#include "core/slots.h"

void ComputePawnInfo(const Position* pos, PawnInfo* info) {
  const Bitboard w = pos->pieces[WHITE][PAWN];
  const Bitboard b = pos->pieces[BLACK][PAWN];
  const int fw = FileSet(w);
  const int fb = FileSet(b);
  // Edge files are dropped before diagonal and sideways shifts so nothing wraps around.
  const Bitboard aw = ((w & ~FILE_H) << 9) | ((w & ~FILE_A) << 7);
  const Bitboard ab = ((b & ~FILE_A) >> 9) | ((b & ~FILE_H) >> 7);
  info->pawnkey = pos->pawnkey;
  info->passed_white = w & ~FillSouth(ab | b);
  info->passed_black = b & ~FillNorth(aw | w);
  // A pawn is weak when no friendly pawn beside or behind it on a neighbouring file can ever defend it.
  info->weak_white = w & ~FillNorth(((w & ~FILE_A) >> 1) | ((w & ~FILE_H) << 1) | aw);
  info->weak_black = b & ~FillSouth(((b & ~FILE_A) >> 1) | ((b & ~FILE_H) << 1) | ab);
  info->open_files = FilesOf(~(fw | fb));
  info->half_open_white = FilesOf(fb & ~fw);
  info->half_open_black = FilesOf(fw & ~fb);
}

const PawnInfo* GetPawnInfo(PawnCache* cache, const Position* pos, EvalCounters* counters) {
  ++counters->pawn_eval_calls;
  if (cache->entries == nullptr) {
    ComputePawnInfo(pos, &cache->scratch);
    return &cache->scratch;
  }
  const uint64_t key = pos->pawnkey;
  PawnInfo* slot = &cache->entries[static_cast<uint32_t>(key) & cache->mask];
  // Key 0 (no pawns, no en-passant square) is also the mark of an unused slot, whose
  // all-zero record would show no open file: such lookups are always computed.
  if (slot->pawnkey == key && key != 0) {
    ++counters->pawn_cache_hits;
    return slot;
  }
  ComputePawnInfo(pos, slot);
  return slot;
}

int PawnCacheAllocate(PawnCache* cache, int mb) {
  cache->size_mb = mb;
  cache->entries = static_cast<PawnInfo*>(
      AllocateTableSlots(cache->entries, mb, sizeof(PawnInfo), int64_t{1} << 30, &cache->entry_count, &cache->mask));
  return cache->entries != nullptr;
}

void PawnCacheClear(PawnCache* cache) {
  if (cache->entries == nullptr) return;
  ClearSlots(cache->entries, cache->entry_count, sizeof(PawnInfo));
}

void PawnCacheFree(PawnCache* cache) {
  if (cache->entries == nullptr) return;
  FreeSlots(cache->entries, cache->entry_count, sizeof(PawnInfo));
  cache->entries = nullptr;
}
