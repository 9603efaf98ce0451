// Which pieces a table holds: piece counts, the material key that finds a position's table,
// and the file names ("KQvKR") that stand for a material.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "core/bitops.h"

// The most pieces, kings included, that the format's tables hold.
inline constexpr int TB_MAX_PIECES = 7;

struct Material {
  uint8_t count[2][7];  // [colour][type], kings included; [c][0] unused

  int Total() const {
    int n = 0;
    for (int c = 0; c < 2; ++c)
      for (int t = PAWN; t <= KING; ++t) n += count[c][t];
    return n;
  }
  int Pawns(int c) const { return count[c][PAWN]; }
};

// Four bits per colour and piece type below the king: a position's key is its material's.
inline constexpr int MaterialShift(int c, int t) { return 4 * (t - 1) + 20 * c; }

inline uint64_t MaterialKey(const Material& m) {
  uint64_t key = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t < KING; ++t) key |= static_cast<uint64_t>(m.count[c][t]) << MaterialShift(c, t);
  return key;
}

// Only for positions of at most TB_MAX_PIECES pieces, whose counts fit in four bits.
inline uint64_t PositionMaterialKey(const Position* pos) {
  uint64_t key = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t < KING; ++t)
      key |= static_cast<uint64_t>(CountSquares(pos->pieces[c][t])) << MaterialShift(c, t);
  return key;
}

// The key with the colours swapped.
inline constexpr uint64_t FlippedMaterialKey(uint64_t key) {
  return (key >> 20) | ((key & 0xFFFFFull) << 20);
}

Material FlippedMaterial(const Material& m);

// The name of a material with the first side's pieces as white: "K", its pieces strongest
// first (Q R B N P), "v", the same for black.
std::string MaterialName(const Material& m);

// Whether the first side of a table name is the one the format lists first: more pieces, or
// as many with the stronger set (compared piece by piece, strongest first).
bool IsCanonicalOrder(const Material& m);

// Reads a table name without its extension. Accepts only a name a table can have: one king a
// side, 3 to TB_MAX_PIECES pieces, each side strongest first and the first side canonical.
// why receives the reason for a refusal.
bool ParseTableName(const std::string& name, Material* m, std::string* why);
