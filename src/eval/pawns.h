// Pawn-structure analysis cached by pawn key.
#pragma once

#include "board/position.h"
#include "eval/context.h"

struct PawnInfo {
  uint64_t pawnkey;
  Bitboard open_files;
  Bitboard half_open_white;
  Bitboard half_open_black;
  Bitboard passed_white;
  Bitboard passed_black;
  Bitboard weak_white;
  Bitboard weak_black;
  // Unused: it keeps the record at 72 bytes, the size the cache's entry count and the memory
  // split of the tables (protocol/options.cpp, XBoard's memory) were fixed with.
  uint32_t padding;
};

static_assert(sizeof(PawnInfo) == 72);

struct PawnCache {
  int32_t entry_count;
  uint32_t mask;
  int32_t size_mb;
  PawnInfo* entries;  // null when no storage could be obtained
  PawnInfo scratch;   // the record GetPawnInfo computes into while there are no entries
};

inline constexpr Bitboard FILE_A = 0x0101010101010101ull;
inline constexpr Bitboard FILE_H = 0x8080808080808080ull;
inline constexpr Bitboard RANK_1 = 0x00000000000000FFull;
inline constexpr Bitboard RANK_8 = 0xFF00000000000000ull;

inline constexpr Bitboard FillNorth(Bitboard b) { b |= b << 8; b |= b << 16; b |= b << 32; return b; }
inline constexpr Bitboard FillSouth(Bitboard b) { b |= b >> 8; b |= b >> 16; b |= b >> 32; return b; }
inline constexpr int FileSet(Bitboard b) { return static_cast<int>(FillSouth(b) & 0xFF); }
// Every square of the files in an 8-bit file set.
inline constexpr Bitboard FilesOf(int file_set) { return FillNorth(static_cast<Bitboard>(file_set & 0xFF)); }
inline constexpr Bitboard OccludedFillNorth(Bitboard g, Bitboard p) {
  g |= p & (g << 8); p &= p << 8;
  g |= p & (g << 16); p &= p << 16;
  g |= p & (g << 32);
  return g;
}
inline constexpr Bitboard OccludedFillSouth(Bitboard g, Bitboard p) {
  g |= p & (g >> 8); p &= p >> 8;
  g |= p & (g >> 16); p &= p >> 16;
  g |= p & (g >> 32);
  return g;
}

// Computes the record for the pawns of pos from scratch (no cache), pawnkey included.
void ComputePawnInfo(const Position* pos, PawnInfo* info);
// The record for the pawns of pos from the cache (computed into it on a miss), valid until
// the next call.
const PawnInfo* GetPawnInfo(PawnCache* cache, const Position* pos, EvalCounters* counters);
int PawnCacheAllocate(PawnCache* cache, int mb);
void PawnCacheClear(PawnCache* cache);
void PawnCacheFree(PawnCache* cache);
