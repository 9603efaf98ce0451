// Storage for the hash tables: counts of fixed-size slots, obtained zero-filled, page-aligned and
// resident (no search pays for its pages).
#pragma once

#include <cstdint>

// Slots of slot_bytes for mb megabytes, rounded up to a power of two, at least 1.
// Computed in 64 bits: 8192 MB of 16-byte slots is 2^29 slots.
int64_t CacheSlotCount(int64_t mb, int64_t slot_bytes);
// Zero-filled, page-aligned storage of count slots, every page resident, or null (also when
// the kernel cannot supply the pages); never throws.
void* AllocateSlots(int64_t count, int64_t slot_bytes);
// Releases storage from AllocateSlots; count and slot_bytes as given there. Null is ignored.
void FreeSlots(void* slots, int64_t count, int64_t slot_bytes);
// Sizes a table of mb megabytes of slot_bytes slots and obtains its zeroed storage, or null
// when it cannot be had or would exceed max_count slots. current is the table's storage (or
// null), of *count slots: kept and emptied when it has the size asked for, freed otherwise.
// *count and *mask describe the storage returned (0 without storage).
void* AllocateTableSlots(void* current, int mb, int64_t slot_bytes, int64_t max_count, int32_t* count,
                         uint32_t* mask);
void ClearSlots(void* slots, int64_t count, int64_t slot_bytes);
