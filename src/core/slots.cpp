// Zero-filled, page-aligned, resident storage for the hash tables, sized in megabytes.
#include "core/slots.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>

int64_t CacheSlotCount(int64_t mb, int64_t slot_bytes) {
  if (mb <= 0 || slot_bytes <= 0) return 1;
  // Far beyond any option value; keeps mb << 20 and the rounding inside 64 bits.
  mb = std::min<int64_t>(mb, int64_t{1} << 40);
  const uint64_t q = (static_cast<uint64_t>(mb) << 20) / static_cast<uint64_t>(slot_bytes);
  if (q <= 1) return 1;
  return static_cast<int64_t>(std::bit_ceil(q));
}

static bool SlotBytes(int64_t count, int64_t slot_bytes, size_t* bytes) {
  if (count <= 0 || slot_bytes <= 0) return false;
  const uint64_t total = static_cast<uint64_t>(count) * static_cast<uint64_t>(slot_bytes);
  if (total / static_cast<uint64_t>(slot_bytes) != static_cast<uint64_t>(count)) return false;
  *bytes = static_cast<size_t>(total);
  return true;
}

// Makes every page resident now, while the GUI waits for readyok. Left to the kernel, the
// pages come at their first touch, in a search and against its clock, where a large table's
// faults (huge pages to be found or compacted) can take seconds; and memory the kernel cannot
// supply is then a dead process rather than a refused option.
static bool Populate(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (madvise(p, bytes, MADV_POPULATE_WRITE) == 0) return true;
  if (errno != EINVAL) return false;  // out of memory; EINVAL: a kernel without it
#endif
  // The pages are zero; writing a zero into each makes it resident and keeps it so.
  volatile char* const c = static_cast<char*>(p);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (size_t i = 0; i < bytes; i += page) c[i] = 0;
  return true;
}

// Anonymous mappings come zero-filled and page-aligned (so every bucket is one cache
// line), and failure is a return value.
void* AllocateSlots(int64_t count, int64_t slot_bytes) {
  size_t bytes = 0;
  if (!SlotBytes(count, slot_bytes, &bytes)) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  if (bytes >= (size_t{2} << 20)) madvise(p, bytes, MADV_HUGEPAGE);  // fewer TLB misses; only advice
#endif
  if (!Populate(p, bytes)) {
    munmap(p, bytes);
    return nullptr;
  }
  return p;
}

void FreeSlots(void* slots, int64_t count, int64_t slot_bytes) {
  size_t bytes = 0;
  if (slots == nullptr || !SlotBytes(count, slot_bytes, &bytes)) return;
  munmap(slots, bytes);
}

void* AllocateTableSlots(void* current, int mb, int64_t slot_bytes, int64_t max_count, int32_t* count,
                         uint32_t* mask) {
  const int64_t slots = CacheSlotCount(mb, slot_bytes);
  // Storage of the size asked for is emptied rather than made anew, whose pages would all be
  // taken again (an XBoard GUI sends memory before every game).
  if (current != nullptr && *count == slots) {
    ClearSlots(current, slots, slot_bytes);
    return current;
  }
  if (current != nullptr) FreeSlots(current, *count, slot_bytes);
  *count = 0;
  *mask = 0;
  if (slots > max_count) return nullptr;
  void* storage = AllocateSlots(slots, slot_bytes);
  if (storage == nullptr) return nullptr;
  *count = static_cast<int32_t>(slots);
  *mask = static_cast<uint32_t>(slots - 1);
  return storage;
}

void ClearSlots(void* slots, int64_t count, int64_t slot_bytes) {
  size_t bytes = 0;
  if (slots != nullptr && SlotBytes(count, slot_bytes, &bytes)) std::memset(slots, 0, bytes);
}
