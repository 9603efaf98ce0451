/*
 * Turns the first bytes of a table file into offsets and sizes for its parts, and refuses the file
 * when they contradict the material or the file's length. ParseTableLayout drives one Cursor front
 * to back: magic and info byte, piece orders per file, one ReadPairsHeader per sub-table, then the
 * DTZ maps. The order is forced, since each part's position is known only once the part before it
 * has been read. The cursor's status is sticky: after the first failure reads return 0, so callers
 * may read several fields and test status once.
 */
#include "tablebase/format.h"

#include "tablebase/pairs.h"

namespace {

// A cursor over the bytes read so far. Running past them asks for more of the file while
// there is more, and refuses the file at its end.
struct Cursor {
  const uint8_t* bytes;
  uint64_t available;
  uint64_t file_size;
  uint64_t at = 0;
  LayoutStatus status = LayoutStatus::OK;
  std::string* why;

  // Tests whether n more bytes can be read at the cursor. Comparing at with available - n, after n
  // <= available, avoids a sum at + n that could wrap.
  bool Need(uint64_t n) {
    if (status != LayoutStatus::OK) return false;
    if (n <= available && at <= available - n) return true;
    if (available < file_size) {
      status = LayoutStatus::NEED_MORE;
    } else {
      status = LayoutStatus::REFUSED;
      *why = "truncated: the header runs past the end of the file";
    }
    return false;
  }
  uint8_t U8() { return Need(1) ? bytes[at++] : 0; }
  uint16_t U16() {
    if (!Need(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return v;
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes[at + i];
    at += 4;
    return v;
  }
  bool Skip(uint64_t n) {
    if (!Need(n)) return false;
    at += n;
    return true;
  }
  // unit must be a power of two. This may step past the bytes at hand without a complaint; the
  // next Need notices it.
  void AlignTo(uint64_t unit) { at = (at + unit - 1) & ~(unit - 1); }
  // Keeps an earlier status and its reason, and returns false so that bool callers can return the
  // call itself.
  bool Refuse(const std::string& reason) {
    if (status == LayoutStatus::OK) {
      status = LayoutStatus::REFUSED;
      *why = reason;
    }
    return false;
  }
};

// Whether the piece codes of one sub-table are the table's material, each code in one run, the
// lead group first: single pieces for pawnless tables, the leading pawns then the other pawns.
bool CheckPieceOrder(const TableEncoding& e, const Material& m, const TableLayout& t, int lead_colour, std::string* why) {
  int seen[2][7] = {};
  for (int i = 0; i < e.count; ++i) {
    const int code = e.piece[i];
    const int type = code & 7, colour = code >> 3;
    if (type < PAWN || type > KING || colour > 1) return *why = "a piece code out of range", false;
    // A code that differs from the one before it but was already counted starts a second run, as
    // in rook, knight, rook.
    if (i > 0 && code != e.piece[i - 1] && seen[colour][type]) return *why = "pieces of one kind not together", false;
    ++seen[colour][type];
  }
  for (int c = 0; c < 2; ++c)
    for (int type = PAWN; type <= KING; ++type)
      if (seen[c][type] != m.count[c][type]) return *why = "the pieces in the file are not those of its name", false;
  if (!t.pawns) {
    for (int i = 0; i < t.lead; ++i)
      if (m.count[e.piece[i] >> 3][e.piece[i] & 7] != 1) return *why = "a lead piece that is not single", false;
    return true;
  }
  for (int i = 0; i < t.lead; ++i)
    if (e.piece[i] != (PAWN | lead_colour << 3)) return *why = "the leading pawns are not first", false;
  for (int i = t.lead; i < t.lead + t.other_pawns; ++i)
    if (e.piece[i] != (PAWN | (lead_colour ^ 1) << 3)) return *why = "the other pawns do not follow the leading ones", false;
  return true;
}

// Reads one sub-table's header. positions comes from the piece encoding, not from the file, and
// sizes the block index.
bool ReadPairsHeader(Cursor& in, TableKind kind, uint64_t positions, PairsLayout* p) {
  *p = PairsLayout{};
  p->positions = positions;
  p->flags = in.U8();
  // A single-value sub-table is just these two bytes. Its block and index counts stay zero, and a
  // DTZ table's value byte is read but not kept.
  if (p->flags & PAIRS_SINGLE_VALUE) {
    const uint8_t value = in.U8();
    p->single_value = kind == TB_WDL ? value : 0;
    if (kind == TB_WDL && value > 4) return in.Refuse("a single WDL value out of range");
    return in.status == LayoutStatus::OK;
  }
  p->block_bits = in.U8();
  p->index_bits = in.U8();
  const uint8_t spare = in.U8();
  p->blocks = in.U32();
  p->max_len = in.U8();
  p->min_len = in.U8();
  if (in.status != LayoutStatus::OK) return false;
  if (p->block_bits < 3 || p->block_bits > 30) return in.Refuse("a block size out of range");
  if (p->index_bits < 1 || p->index_bits > 31) return in.Refuse("an index step out of range");
  if (p->min_len < 1 || p->max_len < p->min_len || p->max_len > 32) return in.Refuse("code lengths out of range");
  if (p->blocks == 0) return in.Refuse("a sub-table without blocks");
  p->size_entries = p->blocks + spare;
  p->lengths_at = in.at;
  // One two-byte entry per code length: lengths 3 to 10 make 8 entries, 16 bytes.
  if (!in.Skip(2ull * (p->max_len - p->min_len + 1))) return false;
  p->symbol_count = in.U16();
  if (in.status != LayoutStatus::OK) return false;
  if (p->symbol_count == 0 || p->symbol_count > 4095) return in.Refuse("a symbol count out of range");
  p->symbols_at = in.at;
  // Three bytes per symbol, and a padding byte after an odd count, so that the next header starts
  // on an even offset again.
  if (!in.Skip(3ull * p->symbol_count + (p->symbol_count & 1))) return false;
  // Rounded up, so a partly filled last step has an entry too: 1000 positions with index_bits 6
  // give 1063 >> 6 = 16.
  p->index_entries = (positions + (1ull << p->index_bits) - 1) >> p->index_bits;
  std::string code_fault;
  // Called here for its verdict on the code. The lengths and symbols it is to judge were skipped
  // over above, so they are already in the buffer.
  if (!BuildPairsDecoder(in.bytes, *p, nullptr, &code_fault)) return in.Refuse(code_fault);
  return true;
}

}  // namespace

// Every call starts again at the first byte, so after NEED_MORE the caller passes a longer prefix.
// The layout is complete only on OK.
LayoutStatus ParseTableLayout(const uint8_t* bytes, uint64_t available, uint64_t file_size, const Material& m,
                              TableKind kind, TableLayout* t, std::string* why) {
  // Capping available at file_size lets Need tell a short buffer from a file that has really
  // ended.
  Cursor in{bytes, available < file_size ? available : file_size, file_size, 0, LayoutStatus::OK, why};
  *t = TableLayout{};
  t->kind = kind;
  t->pieces = m.Total();
  t->pawns = m.Pawns(WHITE) + m.Pawns(BLACK) > 0;

  const uint32_t magic = in.U32();
  if (in.status != LayoutStatus::OK) return in.status;
  if (magic != (kind == TB_WDL ? WDL_MAGIC : DTZ_MAGIC)) {
    in.Refuse(magic == (kind == TB_WDL ? DTZ_MAGIC : WDL_MAGIC) ? "a file of the other kind (WDL and DTZ swapped)"
                                                                  : "bad magic number: no table file");
    return in.status;
  }
  const uint8_t info = in.U8();
  if (in.status != LayoutStatus::OK) return in.status;
  if (((info & 2) != 0) != t->pawns) return in.Refuse("the header's pawn flag contradicts the name"), in.status;
  // The high four bits may hold the piece count; 0 there is accepted as not given.
  if ((info >> 4) != 0 && (info >> 4) != t->pieces) return in.Refuse("the header's piece count contradicts the name"), in.status;
  t->split = (info & 1) != 0;
  t->files = t->pawns ? 4 : 1;
  t->sides = kind == TB_WDL && t->split ? 2 : 1;
  // With equal material on both sides, swapping colours gives the same table, so one WDL sub-table
  // can serve both sides to move.
  const bool symmetric = MaterialKey(m) == MaterialKey(FlippedMaterial(m));
  if (kind == TB_WDL && !t->split && !symmetric) return in.Refuse("one WDL sub-table for a table that needs two"), in.status;

  // The leading pawns are the side's with fewer pawns (but some), the first side's on a tie.
  int lead_colour = WHITE;
  if (t->pawns) {
    const int wp = m.Pawns(WHITE), bp = m.Pawns(BLACK);
    // Two white pawns against one black: Black leads. One each: White leads. Pawns on one side
    // only: that side leads and other_pawns is 0.
    lead_colour = bp > 0 && (wp == 0 || bp < wp) ? BLACK : WHITE;
    t->lead = m.Pawns(lead_colour);
    t->other_pawns = m.Pawns(lead_colour ^ 1);
  } else {
    int singles = 0;
    for (int c = 0; c < 2; ++c)
      for (int type = PAWN; type <= KING; ++type) singles += m.count[c][type] == 1;
    // Kings count as singles: king and rook against king has three, so lead is 3; with two rooks
    // only the kings are single, so lead is 2.
    t->lead = singles >= 3 ? 3 : 2;
  }

  for (int f = 0; f < t->files; ++f) {
    const uint8_t order = in.U8();
    const uint8_t order2 = t->other_pawns ? in.U8() : 0xFF;
    uint8_t codes[TB_MAX_PIECES];
    for (int i = 0; i < t->pieces; ++i) codes[i] = in.U8();
    if (in.status != LayoutStatus::OK) return in.status;
    for (int s = 0; s < t->sides; ++s) {
      TableEncoding& e = t->encoding[f][s];
      e.count = static_cast<uint8_t>(t->pieces);
      // Each byte serves both sub-tables, the low half for the first and the high half for the
      // second: 0xE6 gives codes 6 and 14, the same type in either colour.
      for (int i = 0; i < t->pieces; ++i) e.piece[i] = static_cast<uint8_t>(s ? codes[i] >> 4 : codes[i] & 15);
      std::string fault;
      if (!CheckPieceOrder(e, m, *t, lead_colour, &fault)) return in.Refuse(fault), in.status;
      const int o = s ? order >> 4 : order & 15;
      const int o2 = t->other_pawns ? (s ? order2 >> 4 : order2 & 15) : 15;
      // The encoding must be set up before the pairs headers are read, because its size is their
      // count of positions.
      if (!SetUpEncoding(&e, t->pawns, t->lead, t->other_pawns, o, o2, f)) return in.Refuse("piece orders out of range"), in.status;
    }
  }
  // Three pieces without pawns end at 4 + 1 + 1 + 3 = 9 bytes, so the headers start at 10.
  in.AlignTo(2);

  for (int f = 0; f < t->files; ++f)
    for (int s = 0; s < t->sides; ++s)
      if (!ReadPairsHeader(in, kind, t->encoding[f][s].size, &t->pairs[f][s])) return in.status;

  if (kind == TB_DTZ) {
    for (int f = 0; f < t->files; ++f) {
      // DTZ files have one sub-table per file, so side 0 holds the flags.
      const int flags = t->pairs[f][0].flags;
      if (!(flags & PAIRS_DTZ_MAPPED)) continue;
      t->wide_maps[f] = (flags & PAIRS_DTZ_WIDE_MAP) != 0;
      for (int w = 0; w < 4; ++w) {
        const uint16_t length = t->wide_maps[f] ? in.U16() : in.U8();
        t->maps[f][w] = DtzMap{in.at, length};
        // If reading the length failed, length is 0, but Skip still returns false because the
        // status is no longer OK.
        if (!in.Skip(static_cast<uint64_t>(length) * (t->wide_maps[f] ? 2 : 1))) return in.status;
      }
    }
    in.AlignTo(2);
  }

  // From here on only offsets are computed: the index, sizes and data need not have been read.
  uint64_t at = in.at;
  // The file groups these parts by sort: every index, then every size list, then all data. Hence
  // three passes; a single-value sub-table adds nothing to any of them.
  for (int f = 0; f < t->files; ++f)
    for (int s = 0; s < t->sides; ++s) {
      PairsLayout& p = t->pairs[f][s];
      p.index_at = at;
      if (!(p.flags & PAIRS_SINGLE_VALUE)) at += 6 * p.index_entries;
    }
  for (int f = 0; f < t->files; ++f)
    for (int s = 0; s < t->sides; ++s) {
      PairsLayout& p = t->pairs[f][s];
      p.sizes_at = at;
      if (!(p.flags & PAIRS_SINGLE_VALUE)) at += 2ull * p.size_entries;
    }
  for (int f = 0; f < t->files; ++f)
    for (int s = 0; s < t->sides; ++s) {
      PairsLayout& p = t->pairs[f][s];
      at = (at + 63) & ~63ull;
      p.data_at = at;
      // Widened before the shift, since a 32-bit block count times blocks of up to 2^30 bytes does
      // not fit 32 bits.
      if (!(p.flags & PAIRS_SINGLE_VALUE)) at += static_cast<uint64_t>(p.blocks) << p.block_bits;
      if (at > file_size) return in.Refuse("truncated: the blocks run past the end of the file"), in.status;
    }
  t->end = at;
  // The blocks end on a 64-byte boundary; a 16-byte checksum may follow.
  const uint64_t body = (at + 63) & ~63ull;
  // Blocks ending at 1000 give a body of 1024, so only lengths 1024 and 1040 pass.
  if (file_size != body && file_size != body + 16)
    return in.Refuse(file_size < body ? "truncated: shorter than its blocks"
                                      : "truncated or grown: its length ends neither its blocks nor their checksum"),
           in.status;
  return LayoutStatus::OK;
}
