// The pair-based compression of a sub-table's value sequence: a canonical prefix code over
// symbols, each symbol standing for a symbol pair or a single value, in fixed-size blocks with
// an index of where every 2^index_bits-th position's block starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/format.h"

struct PairsDecoder {
  const uint8_t* index = nullptr;    // per 2^index_bits positions: first block (4 bytes), offset (2)
  const uint8_t* sizes = nullptr;    // per block: its values minus one (2 bytes)
  const uint8_t* data = nullptr;     // the blocks, 2^block_bits bytes each
  const uint8_t* symbols = nullptr;  // 3 bytes a symbol: two 12-bit halves
  uint64_t data_bytes = 0;
  uint64_t positions = 0;
  uint64_t index_entries = 0;
  uint32_t blocks = 0;
  uint32_t size_entries = 0;
  int block_bits = 0;
  int index_bits = 0;
  int min_len = 0;
  int max_len = 0;
  int symbol_count = 0;
  bool single = false;
  uint16_t single_value = 0;
  // For each code length, the smallest code of that length (left-aligned in 64 bits) and the
  // number of the symbol it stands for.
  uint64_t base[34] = {};
  uint16_t first_symbol[34] = {};
  // Per symbol, the count of values it stands for, minus one.
  std::vector<uint8_t> extent;
};

// Checks a sub-table's code tables inside file (which holds at least the bytes up to the end of
// its symbol table) and, when decoder is given, fills it. The data pointers are set from file
// too, so they are valid only when file is the whole file. False with why set on damage: code
// lengths that make no prefix code, a symbol naming a symbol that does not exist, a cycle.
bool BuildPairsDecoder(const uint8_t* file, const PairsLayout& layout, PairsDecoder* decoder, std::string* why);

// The value at position idx, or -1 when the data are damaged (a block or symbol out of range).
// Allocates nothing and takes no lock.
int DecodePairs(const PairsDecoder& d, uint64_t idx);
