// The engine's random generator and the Zobrist keys drawn from it. Keys depend only on the
// seed: every seeding restarts the generator, and the keys are its first draws.
#include <sys/time.h>

#include "board/position.h"

uint64_t zobrist_side;
uint64_t zobrist_ep;
uint64_t zobrist_castling[16];
uint64_t zobrist_piece[2][6][64];

namespace {

// Words 2..16 of the state start from these built-in values; words 0 and 1 come from the seed.
constexpr uint64_t initial_state[17] = {
    0, 0, 0x4EF7B8F8E76CCAE7ull, 0x03519154AF3EC239ull, 0x195E36FE715FAD23ull, 0x86F2729C24A590ADull,
    0x9FF2414A69E4B5EFull, 0x631205A6BF456141ull, 0x6DE386F196BC1B7Bull, 0x5DB2D651A7BDF825ull,
    0x0D2F2C86C1DE75B7ull, 0x5F72ED908858A9C9ull, 0xFB2629812DA87693ull, 0xF3088FEDB657F9DDull,
    0x00D47D10FFDC8A9Full, 0xD9E323088121DA71ull, 0x801600328B823ECBull,
};
uint64_t random_state[17];
int random_i = 0;
int random_j = 10;

constexpr uint64_t Rotl(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

// Milliseconds of the wall clock, wrapped to 32 bits as the seed expects.
int32_t ClockReading() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  const uint32_t ms = static_cast<uint32_t>(tv.tv_sec) * 1000u + static_cast<uint32_t>(tv.tv_usec / 1000);
  return static_cast<int32_t>(ms);
}

// Every seeding restarts the whole state, so a fixed seed always gives the same keys,
// whatever was drawn before.
void SeedFromReadings(int32_t t1, int32_t t2) {
  for (int w = 2; w < 17; ++w) random_state[w] = initial_state[w];
  // Sign extension of the reading is part of the seed.
  random_state[0] = 0x92930CB295F24000ull | static_cast<uint64_t>(static_cast<int64_t>(t1));
  random_state[1] = 0x0D2F2C860B000215ull | (static_cast<uint64_t>(static_cast<int64_t>(t2)) << 13);
  random_i = 0;
  random_j = 10;
  for (int n = 0; n < 300; ++n) RandomNext();
}

}  // namespace

uint64_t RandomNext() {
  const uint64_t x = Rotl(random_state[random_j], 3) + Rotl(random_state[random_i], 5);
  random_state[random_i] = x;
  if (--random_i < 0) random_i = 16;
  if (--random_j < 0) random_j = 16;
  return x;
}

void RandomSeed() {
  const int32_t t1 = ClockReading();
  const int32_t t2 = ClockReading();
  SeedFromReadings(t1, t2);
}

void RandomSeedFixed(uint64_t seed) {
  SeedFromReadings(static_cast<int32_t>(static_cast<uint32_t>(seed)), static_cast<int32_t>(static_cast<uint32_t>(seed >> 32)));
}

void InitZobristKeys() {
  zobrist_side = RandomNext();
  zobrist_ep = RandomNext();
  for (uint64_t& key : zobrist_castling) key = RandomNext();
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t)
      for (int s = 0; s < 64; ++s) zobrist_piece[c][t][s] = RandomNext();
}
