#include "tablebase/pairs.h"

namespace {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}
inline uint64_t Be64(const uint8_t* p) { return static_cast<uint64_t>(Be32(p)) << 32 | Be32(p + 4); }

// A symbol's halves: a 12-bit left symbol (or, for a single value, the value) and a 12-bit
// right symbol, 0xFFF marking a single value.
inline int LeftHalf(const uint8_t* w) { return w[0] | (w[1] & 15) << 8; }
inline int RightHalf(const uint8_t* w) { return w[1] >> 4 | w[2] << 4; }
constexpr int NO_SYMBOL = 0xFFF;

}  // namespace

bool BuildPairsDecoder(const uint8_t* file, const PairsLayout& layout, PairsDecoder* out, std::string* why) {
  PairsDecoder d;
  d.positions = layout.positions;
  if (layout.flags & PAIRS_SINGLE_VALUE) {
    d.single = true;
    d.single_value = layout.single_value;
    if (out) *out = std::move(d);
    return true;
  }
  d.block_bits = layout.block_bits;
  d.index_bits = layout.index_bits;
  d.min_len = layout.min_len;
  d.max_len = layout.max_len;
  d.blocks = layout.blocks;
  d.size_entries = layout.size_entries;
  d.symbol_count = layout.symbol_count;
  d.index_entries = layout.index_entries;
  d.data_bytes = static_cast<uint64_t>(layout.blocks) << layout.block_bits;

  // Canonical code: longer codes take the smaller values. Working up from the longest
  // length, the first code of each length follows from the symbol counts.
  const uint8_t* lengths = file + layout.lengths_at;
  int64_t first_code[34] = {};
  for (int l = d.max_len - 1; l >= d.min_len; --l) {
    const int64_t sum = first_code[l + 1] + Le16(lengths + 2 * (l - d.min_len)) - Le16(lengths + 2 * (l + 1 - d.min_len));
    if (sum < 0) return *why = "code lengths that form no prefix code", false;
    first_code[l] = sum / 2;
    if (first_code[l] >= (int64_t{1} << l)) return *why = "code lengths that form no prefix code", false;
  }
  for (int l = d.min_len; l <= d.max_len; ++l) {
    d.base[l] = static_cast<uint64_t>(first_code[l]) << (64 - l);
    d.first_symbol[l] = Le16(lengths + 2 * (l - d.min_len));
  }

  // Each symbol's extent, children before parents; a symbol met again while open is a cycle.
  const uint8_t* symbols = file + layout.symbols_at;
  d.extent.assign(d.symbol_count, 0);
  std::vector<uint8_t> state(d.symbol_count, 0);  // 0 new, 1 open, 2 done
  std::vector<int> stack;
  for (int root = 0; root < d.symbol_count; ++root) {
    if (state[root]) continue;
    stack.push_back(root);
    while (!stack.empty()) {
      const int s = stack.back();
      const uint8_t* w = symbols + 3 * s;
      const int left = LeftHalf(w), right = RightHalf(w);
      if (state[s] == 2) {
        stack.pop_back();
        continue;
      }
      if (right == NO_SYMBOL) {
        state[s] = 2;
        stack.pop_back();
        continue;
      }
      if (left >= d.symbol_count || right >= d.symbol_count) return *why = "a symbol made of symbols that do not exist", false;
      if (state[s] == 0) {
        state[s] = 1;
        for (int child : {left, right}) {
          if (state[child] == 1) return *why = "a symbol made of itself", false;
          if (state[child] == 0) stack.push_back(child);
        }
        continue;
      }
      const int extent = d.extent[left] + d.extent[right] + 1;
      if (extent > 255) return *why = "a symbol standing for too many values", false;
      d.extent[s] = static_cast<uint8_t>(extent);
      state[s] = 2;
      stack.pop_back();
    }
  }
  if (out) {
    d.index = file + layout.index_at;
    d.sizes = file + layout.sizes_at;
    d.data = file + layout.data_at;
    d.symbols = symbols;
    *out = std::move(d);
  }
  return true;
}

int DecodePairs(const PairsDecoder& d, uint64_t idx) {
  if (d.single) return d.single_value;
  if (idx >= d.positions) return -1;

  // The index entry of idx's stretch names the block holding the stretch's middle and that
  // position's place in it; walk from there to idx's block.
  const uint64_t entry = idx >> d.index_bits;
  const uint8_t* e = d.index + 6 * entry;
  uint32_t block = Le32(e);
  int64_t place = static_cast<int64_t>(idx & ((uint64_t{1} << d.index_bits) - 1)) - (int64_t{1} << (d.index_bits - 1)) + Le16(e + 4);
  if (block >= d.size_entries) return -1;
  if (place < 0) {
    do {
      if (block == 0) return -1;
      --block;
      place += Le16(d.sizes + 2 * block) + 1;
    } while (place < 0);
  } else {
    while (place > Le16(d.sizes + 2 * block)) {
      place -= Le16(d.sizes + 2 * block) + 1;
      if (++block >= d.size_entries) return -1;
    }
  }
  if (block >= d.blocks) return -1;

  // Read codes until the one whose symbol covers the place; 64 bits in hand, refilled by 32.
  const uint8_t* p = d.data + (static_cast<uint64_t>(block) << d.block_bits);
  const uint8_t* end = d.data + d.data_bytes;
  uint64_t code = Be64(p);
  p += 8;
  int spent = 0;
  int sym;
  for (;;) {
    int l = d.min_len;
    while (code < d.base[l]) ++l;
    const uint64_t number = d.first_symbol[l] + ((code - d.base[l]) >> (64 - l));
    if (number >= static_cast<uint64_t>(d.symbol_count)) return -1;
    sym = static_cast<int>(number);
    if (place < d.extent[sym] + 1) break;
    place -= d.extent[sym] + 1;
    code <<= l;
    spent += l;
    if (spent >= 32) {
      // The refill runs ahead of the codes in use: past the last block it shifts in zeros.
      spent -= 32;
      if (end - p >= 4) {
        code |= static_cast<uint64_t>(Be32(p)) << spent;
        p += 4;
      }
    }
  }
  // Down the symbol's pair tree to the single value at the place.
  while (d.extent[sym]) {
    const uint8_t* w = d.symbols + 3 * sym;
    const int left = LeftHalf(w);
    if (place < d.extent[left] + 1) {
      sym = left;
    } else {
      place -= d.extent[left] + 1;
      sym = RightHalf(w);
    }
  }
  return LeftHalf(d.symbols + 3 * sym);
}
