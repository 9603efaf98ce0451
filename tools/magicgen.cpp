// Finds the line_magics multipliers and prints them as the source of src/board/magics.cpp:
//   build/tools/magicgen > src/board/magics.cpp
// A multiplier is good for a square and line kind when it maps every subset of the line's inner
// squares to its own 6-bit index. Ten rows are fixed in advance and only checked here. The search
// draws from its own generator with a fixed seed, so the output is the same on every run and the
// engine's Zobrist generator is never touched.
#include <cinttypes>
#include <cstdio>

#include "board/attacks.h"

namespace {

struct FixedMagic {
  int square;
  int kind;
  uint64_t magic;
};

constexpr FixedMagic fixed_magics[] = {
    {A1, 0, 0xCA073AFA0C6BC402ull}, {A1, 1, 0x2F8C80C02190E818ull}, {A1, 2, 0xC70D190306550577ull},
    {A1, 3, 0xDC10A006058A05B3ull}, {D4, 0, 0x23D272913AF38E13ull}, {D4, 1, 0xDB3AC8D34C0CC286ull},
    {D4, 2, 0x50060256DFDD98A3ull}, {D4, 3, 0x0074D92BDF8348FEull}, {H8, 0, 0x49D454F5B095A752ull},
    {H8, 1, 0xACBF00301D2480BDull},
};

// xorshift64*: small, fast and independent of the engine's generator.
uint64_t search_state = 0x9E3779B97F4A7C15ull;
uint64_t SearchRandom() {
  search_state ^= search_state >> 12;
  search_state ^= search_state << 25;
  search_state ^= search_state >> 27;
  return search_state * 0x2545F4914F6CDD1Dull;
}

bool IsPerfect(Bitboard mask, uint64_t magic) {
  uint64_t seen = 0;
  Bitboard subset = 0;
  do {
    const uint64_t bit = uint64_t{1} << LineIndex(subset, magic);
    if (seen & bit) return false;
    seen |= bit;
    subset = (subset - mask) & mask;
  } while (subset != 0);
  return true;
}

}  // namespace

int main() {
  uint64_t magics[64][4] = {};
  bool found[64][4] = {};
  for (const FixedMagic& f : fixed_magics) {
    if (!IsPerfect(line_masks[f.square][f.kind], f.magic)) {
      std::fprintf(stderr, "fixed multiplier for %s kind %d does not hash its line\n", square_name[f.square], f.kind);
      return 1;
    }
    magics[f.square][f.kind] = f.magic;
    found[f.square][f.kind] = true;
  }
  long tries_total = 0;
  for (int s = 0; s < 64; ++s) {
    for (int k = 0; k < 4; ++k) {
      if (found[s][k]) continue;
      const Bitboard mask = line_masks[s][k];
      for (long tries = 1;; ++tries) {
        // Sparse candidates succeed far more often than dense ones.
        const uint64_t candidate = SearchRandom() & SearchRandom() & SearchRandom();
        if (IsPerfect(mask, candidate)) {
          magics[s][k] = candidate;
          tries_total += tries;
          break;
        }
      }
    }
  }
  std::fprintf(stderr, "%ld candidates tried\n", tries_total);

  std::printf("// Written by tools/magicgen; do not edit by hand. Rerun it to regenerate:\n");
  std::printf("//   build/tools/magicgen > src/board/magics.cpp\n");
  std::printf("// line_magics[s][k] maps every subset of line_masks[s][k] to its own index (E * M) >> 58.\n");
  std::printf("#include \"board/attacks.h\"\n\n");
  std::printf("const uint64_t line_magics[64][4] = {\n");
  for (int s = 0; s < 64; ++s) {
    std::printf("    {0x%016" PRIX64 "ull, 0x%016" PRIX64 "ull, 0x%016" PRIX64 "ull, 0x%016" PRIX64 "ull},  // %s\n",
                magics[s][0], magics[s][1], magics[s][2], magics[s][3], square_name[s]);
  }
  std::printf("};\n");
  return 0;
}
