// The layout of a table file: header, piece orders, the compressed sub-tables' code headers,
// DTZ value maps, block indexes, block sizes and data, found from the file's first bytes.
#pragma once

#include <cstdint>
#include <string>

#include "tablebase/indexing.h"
#include "tablebase/material.h"

enum TableKind : int { TB_WDL = 0, TB_DTZ = 1 };

// The first four bytes of each kind, read little-endian.
inline constexpr uint32_t WDL_MAGIC = 0x5D23E871u;
inline constexpr uint32_t DTZ_MAGIC = 0xA50C66D7u;

inline const char* TableExtension(TableKind kind) { return kind == TB_WDL ? ".rtbw" : ".rtbz"; }

// Flags of a sub-table's first header byte.
inline constexpr int PAIRS_DTZ_BLACK = 1;       // DTZ: the side to move stored (of the table's sides)
inline constexpr int PAIRS_DTZ_MAPPED = 2;      // DTZ: values go through a map per WDL class
inline constexpr int PAIRS_DTZ_WIN_PLIES = 4;   // DTZ: wins counted in plies, not moves
inline constexpr int PAIRS_DTZ_LOSS_PLIES = 8;  // DTZ: losses counted in plies
inline constexpr int PAIRS_DTZ_WIDE_MAP = 16;   // DTZ: map entries of two bytes
inline constexpr int PAIRS_SINGLE_VALUE = 128;  // every position has one value

// Where one compressed sub-table lies in its file (offsets from the file's start).
struct PairsLayout {
  uint8_t flags;
  uint16_t single_value;     // the value when PAIRS_SINGLE_VALUE is set
  uint8_t block_bits;        // blocks of 2^block_bits bytes
  uint8_t index_bits;        // one index entry per 2^index_bits positions
  uint8_t min_len, max_len;  // code lengths in bits
  uint32_t blocks;           // data blocks
  uint32_t size_entries;     // block-size entries (blocks and a few spare)
  uint16_t symbol_count;
  uint64_t lengths_at;       // first symbol of each code length, 2 bytes each
  uint64_t symbols_at;       // symbol table
  uint64_t index_at;         // block index
  uint64_t index_entries;
  uint64_t sizes_at;         // block sizes
  uint64_t data_at;          // first block, on a 64-byte boundary
  uint64_t positions;        // values in the sub-table
};

// A DTZ map: the values of one WDL class (win, loss, cursed win, blessed loss, in that order).
struct DtzMap {
  uint64_t at;
  uint16_t length;
};

struct TableLayout {
  TableKind kind;
  int pieces;
  bool pawns;
  bool split;       // WDL: a sub-table for each side to move (else one for both)
  int files;        // 4 for tables with pawns (the leading pawn's file a..d), else 1
  int sides;        // sub-tables per file: 2 for split WDL files, else 1
  int lead;         // lead group: pawnless 3 or 2, with pawns the leading pawns
  int other_pawns;  // the other side's pawns, 0 for pawnless tables
  TableEncoding encoding[4][2];
  PairsLayout pairs[4][2];
  DtzMap maps[4][4];
  bool wide_maps[4];
  uint64_t end;     // end of the last block
};

enum class LayoutStatus { OK, NEED_MORE, REFUSED };

// Reads the layout of a file of the given material and kind. bytes holds the file's first
// `available` bytes, file_size is its length. NEED_MORE asks for more of the file (with
// available < file_size); REFUSED sets why: a wrong magic number, a header that contradicts
// the name, values out of range, a file shorter than its blocks or of a length the format
// never has. Only reads inside bytes; a fuzz target feeds it anything.
LayoutStatus ParseTableLayout(const uint8_t* bytes, uint64_t available, uint64_t file_size, const Material& material,
                              TableKind kind, TableLayout* layout, std::string* why);
