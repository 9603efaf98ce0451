/*
 * Finds table files, indexes them by material and decodes the value stored for a position.
 * TablebaseInit checks each header and fills a hash table in which a material key leads to its
 * entry; a read then looks up the entry, maps the file if this is its first use, computes the
 * position's index and decodes it. All reads share table_set without a lock, as only the mapping
 * step is guarded, so the set must be complete before probing starts.
 */
#include "tablebase/tables.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "tablebase/format.h"
#include "tablebase/material.h"
#include "tablebase/pairs.h"

namespace {

// Init fills path, size and found; the rest is written by the first probe. The object owns its
// mapping, so it cannot be copied.
struct TableFile {
  std::string path;
  uint64_t size = 0;
  bool found = false;
  // Mapped at the first probe, once; after call_once returns, usable and what it guards are
  // only read.
  std::once_flag once;
  bool usable = false;
  void* map = nullptr;
  TableLayout layout{};
  PairsDecoder decoders[4][2];

  TableFile() = default;
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  ~TableFile() {
    if (map) munmap(map, size);
  }
};

// The slots point at entries directly, so each is allocated on its own and stays put while the
// vector of entries grows.
struct TableEntry {
  Material material{};
  bool symmetric = false;
  TableFile file[2];  // [TableKind]
};

struct Slot {
  uint64_t key = 0;
  TableEntry* entry = nullptr;
  bool flipped = false;  // the position's white plays the table's second side
};

// An open-addressed hash table. It needs at least one empty slot, since that is what ends a search
// for an absent key.
struct TableSet {
  std::vector<std::unique_ptr<TableEntry>> entries;
  std::vector<Slot> slots;
  uint64_t mask = 0;
  int largest = 0;

  void Insert(uint64_t key, TableEntry* entry, bool flipped) {
    // Uses the top 24 bits of the product. Find must start from the same formula, or it would miss
    // what was inserted here.
    uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> 40 & mask;
    while (slots[i].entry) i = (i + 1) & mask;
    slots[i] = Slot{key, entry, flipped};
  }
  const Slot* Find(uint64_t key) const {
    if (slots.empty()) return nullptr;
    for (uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> 40 & mask;; i = (i + 1) & mask) {
      if (!slots[i].entry) return nullptr;
      if (slots[i].key == key) return &slots[i];
    }
  }
};

std::unique_ptr<TableSet> table_set;

std::string ErrnoText() { return std::strerror(errno); }

// Reads the first bytes of the file until its layout is known, and checks it.
bool CheckTableFile(const std::string& path, const Material& m, TableKind kind, uint64_t* size, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return *why = "cannot open: " + ErrnoText(), false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return *why = "not a regular file", false;
  }
  *size = static_cast<uint64_t>(st.st_size);
  std::vector<uint8_t> head;
  // Starts with 64 KiB and asks for four times as much while the layout needs more, never beyond
  // the file's size. Each round reads again from offset 0, so head is always a prefix of the file.
  uint64_t want = std::min<uint64_t>(*size, 1 << 16);
  bool ok = false;
  for (;;) {
    head.resize(want);
    uint64_t got = 0;
    // pread may return fewer bytes than asked, so it is repeated until the request is filled, the
    // file ends or an error occurs.
    while (got < want) {
      const ssize_t n = pread(fd, head.data() + got, want - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<uint64_t>(n);
    }
    if (got < want) {
      *why = "cannot read: " + (errno ? ErrnoText() : std::string("short read"));
      break;
    }
    TableLayout layout;
    const LayoutStatus status = ParseTableLayout(head.data(), got, *size, m, kind, &layout, why);
    if (status == LayoutStatus::OK) ok = true;
    if (status != LayoutStatus::NEED_MORE) break;
    want = std::min<uint64_t>(*size, want * 4);
  }
  close(fd);
  return ok;
}

// The first probe's work: map the file and build its decoders. False leaves the table unused.
bool MapTable(TableFile& f, const Material& m, TableKind kind) {
  const int fd = open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The header was checked against the size seen at init, so a file whose size has changed since
  // is refused.
  if (fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != f.size || f.size == 0) {
    close(fd);
    return false;
  }
  void* map = mmap(nullptr, f.size, PROT_READ, MAP_SHARED, fd, 0);
  // The mapping outlives the descriptor.
  close(fd);
  if (map == MAP_FAILED) return false;
  // Probes touch scattered pages, so read-ahead would mostly load unused ones.
  madvise(map, f.size, MADV_RANDOM);
  // Stored before the checks below, so that the destructor unmaps the file even when one of them
  // fails.
  f.map = map;
  const uint8_t* bytes = static_cast<const uint8_t*>(map);
  std::string why;
  if (ParseTableLayout(bytes, f.size, f.size, m, kind, &f.layout, &why) != LayoutStatus::OK) return false;
  for (int file = 0; file < f.layout.files; ++file)
    for (int s = 0; s < f.layout.sides; ++s)
      if (!BuildPairsDecoder(bytes, f.layout.pairs[file][s], &f.decoders[file][s], &why)) return false;
  return true;
}

// Threads that arrive during the first probe wait for it to finish. A failed mapping is remembered
// too: it is not tried again until TablebaseInit builds a new set.
const TableFile* ReadyFile(TableEntry* entry, TableKind kind) {
  TableFile& f = entry->file[kind];
  if (!f.found) return nullptr;
  std::call_once(f.once, [&] { f.usable = MapTable(f, entry->material, kind); });
  return f.usable ? &f : nullptr;
}

// Where pos lies in a table file: the file group, the sub-table and the index.
struct Place {
  int file;
  int side;  // the table's side to move: 0 its first side
  uint64_t index;
};

// cmirror 1 reads the position with colours swapped (and the board turned top to bottom).
Place Locate(const TableLayout& t, const Position* pos, int cmirror, int side, int sub) {
  int sq[TB_MAX_PIECES];
  const int turn = cmirror ? 56 : 0;
  int n = 0, file = 0;
  // The leading pawns come first because their file selects the encoding that orders the remaining
  // pieces.
  if (t.pawns) {
    const int lead_code = t.encoding[0][0].piece[0];
    for (Bitboard b = pos->pieces[(lead_code >> 3) ^ cmirror][PAWN]; b;) sq[n++] = PopFirstSquare(b) ^ turn;
    file = LeadingPawnFile(t.lead, sq);
  }
  const TableEncoding& e = t.encoding[file][sub];
  while (n < e.count) {
    const int code = e.piece[n];
    // Takes all pieces of one colour and type at once, so equal pieces must be adjacent in the
    // encoding. The position must have the table's material: a pass that finds no piece would not
    // advance n.
    for (Bitboard b = pos->pieces[(code >> 3) ^ cmirror][code & 7]; b;) sq[n++] = PopFirstSquare(b) ^ turn;
  }
  const uint64_t index = t.pawns ? PawnIndex(e, t.lead, t.other_pawns, sq) : PiecelessIndex(e, t.lead, sq);
  return Place{file, side, index};
}

// The table entry of pos and how the position sits in it.
TableEntry* FindEntry(const Position* pos, int* cmirror) {
  const TableSet* set = table_set.get();
  if (!set) return nullptr;
  const Slot* slot = set->Find(PositionMaterialKey(pos));
  if (!slot) return nullptr;
  // A table of equal sides is stored with its first side to move.
  *cmirror = slot->entry->symmetric ? pos->side_to_move : slot->flipped;
  return slot->entry;
}

}  // namespace

TablebaseInfo TablebaseInit(const std::string& paths) {
  TablebaseInfo info;
  // Dropping the old set unmaps its files.
  table_set.reset();
  tablebase_largest = 0;
  auto set = std::make_unique<TableSet>();
  std::map<uint64_t, TableEntry*> by_key;

  size_t start = 0;
  // An empty string passes once with an empty folder and is skipped; after the last folder start
  // is size + 1, which ends the loop.
  while (start <= paths.size()) {
    size_t stop = paths.find(':', start);
    if (stop == std::string::npos) stop = paths.size();
    const std::string folder = paths.substr(start, stop - start);
    start = stop + 1;
    if (folder.empty() || folder == "<empty>") continue;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
      info.messages.push_back(folder + ": cannot read the folder: " + ErrnoText());
      continue;
    }
    std::vector<std::string> names;
    while (const dirent* d = readdir(dir)) names.emplace_back(d->d_name);
    closedir(dir);
    // readdir gives no fixed order; sorting makes the messages and the choice between duplicates
    // repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (name.size() < 6) continue;
      const std::string ext = name.substr(name.size() - 5);
      TableKind kind;
      if (ext == TableExtension(TB_WDL))
        kind = TB_WDL;
      else if (ext == TableExtension(TB_DTZ))
        kind = TB_DTZ;
      else
        continue;
      const std::string path = folder + "/" + name;
      Material m;
      std::string why;
      if (!ParseTableName(name.substr(0, name.size() - 5), &m, &why)) {
        info.messages.push_back(path + ": refused, not a table name: " + why);
        continue;
      }
      const uint64_t key = MaterialKey(m);
      // The map holds null until a file of this material passes its check, so a refused file does
      // not block a good one in a later folder.
      TableEntry*& entry = by_key[key];
      if (entry && entry->file[kind].found) {
        info.messages.push_back(path + ": skipped, " + name + " was found before (" + entry->file[kind].path + ")");
        continue;
      }
      uint64_t size = 0;
      if (!CheckTableFile(path, m, kind, &size, &why)) {
        info.messages.push_back(path + ": refused: " + why);
        continue;
      }
      if (!entry) {
        set->entries.push_back(std::make_unique<TableEntry>());
        entry = set->entries.back().get();
        entry->material = m;
        entry->symmetric = key == MaterialKey(FlippedMaterial(m));
      }
      entry->file[kind].found = true;
      entry->file[kind].path = path;
      entry->file[kind].size = size;
      ++(kind == TB_WDL ? info.wdl_files : info.dtz_files);
    }
  }

  // A power of two, so that mask works, and at least four slots per entry. An entry takes at most
  // two, so the table stays at most half full: 145 entries give 1024 slots with up to 290 used.
  size_t slots = 16;
  while (slots < 4 * set->entries.size()) slots *= 2;
  set->slots.assign(slots, Slot{});
  set->mask = slots - 1;
  for (const auto& e : set->entries) {
    const uint64_t key = MaterialKey(e->material);
    set->Insert(key, e.get(), false);
    // The second key lets one file serve both colourings. With equal sides the two keys are the
    // same, so one slot is enough.
    if (!e->symmetric) set->Insert(FlippedMaterialKey(key), e.get(), true);
    // A material with only a DTZ file stays findable but does not raise the piece limit for
    // probing.
    if (e->file[TB_WDL].found) {
      ++info.tables;
      set->largest = std::max(set->largest, e->material.Total());
    }
  }
  info.largest = set->largest;
  tablebase_largest = set->largest;
  table_set = std::move(set);
  return info;
}

int tablebase_largest = 0;

TableRead ReadWdlTable(const Position* pos, int* wdl) {
  int cmirror = 0;
  TableEntry* entry = FindEntry(pos, &cmirror);
  if (!entry) return TableRead::MISSING;
  const TableFile* f = ReadyFile(entry, TB_WDL);
  if (!f) return TableRead::MISSING;
  const int side = pos->side_to_move ^ cmirror;
  // A split file has a sub-table for each side to move; otherwise sub-table 0 serves both.
  const int sub = f->layout.split ? side : 0;
  const Place place = Locate(f->layout, pos, cmirror, side, sub);
  const int value = DecodePairs(f->decoders[place.file][sub], place.index);
  // Stored values run from 0 to 4, so 0 becomes -2 and 4 becomes 2.
  if (value < 0 || value > 4) return TableRead::DAMAGED;
  *wdl = value - 2;
  return TableRead::OK;
}

TableRead ReadDtzTable(const Position* pos, int wdl, int* dtz) {
  int cmirror = 0;
  TableEntry* entry = FindEntry(pos, &cmirror);
  if (!entry) return TableRead::MISSING;
  const TableFile* f = ReadyFile(entry, TB_DTZ);
  if (!f) return TableRead::MISSING;
  const TableLayout& t = f->layout;
  int side = pos->side_to_move ^ cmirror;
  // The position is located first because the flags, and with them the stored side, belong to its
  // file group. The flag bit is compared directly with side, which is 0 or 1.
  Place place = Locate(t, pos, cmirror, side, 0);
  int flags = t.pairs[place.file][0].flags;
  if ((flags & PAIRS_DTZ_BLACK) != side && entry->symmetric) {
    // Equal sides: either side to move is the stored one once the colours are swapped.
    cmirror ^= 1;
    side ^= 1;
    place = Locate(t, pos, cmirror, side, 0);
    flags = t.pairs[place.file][0].flags;
    if ((flags & PAIRS_DTZ_BLACK) != side) return TableRead::DAMAGED;
  }
  if ((flags & PAIRS_DTZ_BLACK) != side) return TableRead::OTHER_SIDE;
  int value = DecodePairs(f->decoders[place.file][0], place.index);
  if (value < 0) return TableRead::DAMAGED;
  // Here the decoded value is only an index into the map for this WDL class, so it is checked
  // against the map's length before the read. Wide maps hold two bytes per value, low byte first:
  // 44, 1 reads as 300.
  if (flags & PAIRS_DTZ_MAPPED) {
    // Maps in the file's order: wins, losses, cursed wins, blessed losses.
    const int which = wdl == 2 ? 0 : wdl == -2 ? 1 : wdl == 1 ? 2 : 3;
    const DtzMap& map = t.maps[place.file][which];
    if (value >= map.length) return TableRead::DAMAGED;
    const uint8_t* at = static_cast<const uint8_t*>(f->map) + map.at;
    value = t.wide_maps[place.file] ? (at[2 * value] | at[2 * value + 1] << 8) : at[value];
  }
  const bool in_plies = (wdl == 2 && (flags & PAIRS_DTZ_WIN_PLIES)) || (wdl == -2 && (flags & PAIRS_DTZ_LOSS_PLIES));
  // Only outright wins and losses can be stored in plies. A stored 4 counted in moves gives 8 + 1
  // = 9 for a win and -(8 + 101) = -109 for a blessed loss; a win stored in plies gives 5.
  if (!in_plies) value *= 2;
  const int plies = value + (wdl == 2 || wdl == -2 ? 1 : 101);
  *dtz = wdl > 0 ? plies : -plies;
  return TableRead::OK;
}
