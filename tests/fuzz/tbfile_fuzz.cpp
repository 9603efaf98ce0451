// Table file loader: any bytes, read as a WDL or DTZ file of one of a few materials, are either
// refused or give a layout whose every sub-table decodes at any index without reading outside
// the bytes. The first byte chooses the material and kind; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tablebase/format.h"
#include "tablebase/material.h"
#include "tablebase/pairs.h"

namespace {

// Pawnless with three single pieces and with two kings only, pawns on one side and on both;
// the later ones have files small enough for a corpus of real tables.
const char* const names[] = {"KBvK",  "KNNvK", "KQvKR", "KPvK",  "KPvKP", "KRPvK", "KRvKR", "KPPvK",
                             "KQvK",  "KRvK",  "KBvKB", "KNvKN", "KRRvK", "KBvKN", "KRNvK", "KRBvK"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int pick = data[0];
  Material m;
  std::string why;
  if (!ParseTableName(names[(pick >> 1) % (sizeof names / sizeof names[0])], &m, &why)) __builtin_trap();
  const TableKind kind = pick & 1 ? TB_DTZ : TB_WDL;
  const uint8_t* file = data + 1;
  const uint64_t length = size - 1;
  TableLayout layout;
  if (ParseTableLayout(file, length, length, m, kind, &layout, &why) != LayoutStatus::OK) return 0;
  for (int f = 0; f < layout.files; ++f)
    for (int s = 0; s < layout.sides; ++s) {
      PairsDecoder d;
      if (!BuildPairsDecoder(file, layout.pairs[f][s], &d, &why)) __builtin_trap();  // the layout said it was sound
      const uint64_t n = layout.pairs[f][s].positions;
      for (uint64_t idx : {uint64_t{0}, n / 3, n / 2, n - 1, n, n + 1}) (void)DecodePairs(d, idx);
    }
  return 0;
}
