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
  // The tapered evaluation's pawn terms, White's, as a middle-game/end-game pair; filled only
  // by GetTaperedPawnInfo (the two engines never share a cache: a switch clears it).
  int32_t tapered_score;
};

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

// The cache's record for the pawns of pos: *hit when it holds them, else the record to compute
// them into (the caller fills it with its own kind of pawn terms). Valid until the next call.
PawnInfo* PawnCacheSlot(PawnCache* cache, const Position* pos, EvalCounters* counters, bool* hit);
