// Moves that some thread is searching right now, shared by the threads of one search.
//
// Threads that search the same tree tend to walk into the same subtree at the same time and
// do its work twice. A thread that finds a move of a node marked as busy searches the node's
// other moves first and comes back to that one last, when the other thread's result is
// likely in the transposition table. The marks are hints, so slots are plain relaxed words
// without locks: a lost or stale mark only puts a move off, or fails to, and a move put off is
// still searched, with the pruning and reduction of its first turn.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/types.h"
#include "search/ordering.h"

// Only nodes this deep are marked and tested: below, a subtree is cheaper than the marks
// (depth 3 measured worse in the main search's nodes, with 2 threads and with 4).
inline constexpr int BUSY_MIN_DEPTH = 4;
// Moves of one node that may wait for the end of its list.
inline constexpr int DEFERRED_MAX = 32;

inline constexpr int BUSY_SLOT_BITS = 14;

struct BusyTable {
  static constexpr int SLOTS = 1 << BUSY_SLOT_BITS;
  std::atomic<uint64_t> slots[SLOTS];
};

// The mark of move m from the position with key poskey.
inline uint64_t BusyKey(uint64_t poskey, Move m) {
  return poskey ^ ((static_cast<uint64_t>(m) + 1) * 0x9E3779B97F4A7C15ull);
}

// The top bits, which every bit of the move reaches through the multiplication.
inline std::atomic<uint64_t>& BusySlot(BusyTable* table, uint64_t key) {
  return table->slots[key >> (64 - BUSY_SLOT_BITS)];
}

inline bool IsBusy(BusyTable* table, uint64_t key) {
  return BusySlot(table, key).load(std::memory_order_relaxed) == key;
}

inline void MarkBusy(BusyTable* table, uint64_t key) { BusySlot(table, key).store(key, std::memory_order_relaxed); }

// Clears the mark unless another search of the slot has taken it over meanwhile; the plain
// load first spares the locked exchange where the mark is gone already.
inline void UnmarkBusy(BusyTable* table, uint64_t key) {
  std::atomic<uint64_t>& slot = BusySlot(table, key);
  uint64_t expected = key;
  if (slot.load(std::memory_order_relaxed) == key)
    slot.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
}

inline void ClearBusy(BusyTable* table) {
  for (auto& slot : table->slots) slot.store(0, std::memory_order_relaxed);
}

// A node's moves put off because another thread was searching them, searched after the rest.
struct DeferredMoves {
  Move moves[DEFERRED_MAX];
  int32_t ordinals[DEFERRED_MAX];  // the move's place in the list when it was first picked
  int count = 0;
  int next = 0;
  bool draining = false;  // the node's own list is used up: the deferred moves come now
};

// Puts off the move just picked from list. Callers test deferred.count < DEFERRED_MAX first;
// a move that finds no room is searched at once.
inline void Defer(DeferredMoves* deferred, const MoveList* list, Move m) {
  deferred->moves[deferred->count] = m;
  deferred->ordinals[deferred->count] = list->picked;
  ++deferred->count;
}

// The node's next move: its own list in its order first, then the deferred moves in the order
// they were put off; 0 when both are used up. A deferred move gets its first place back in
// picked, so that its reduction is the one it would have had.
inline Move NextMove(MoveList* list, DeferredMoves* deferred) {
  if (!deferred->draining) {
    const Move m = PickMove(list);
    if (m != 0) return m;
    deferred->draining = true;
  }
  if (deferred->next >= deferred->count) return 0;
  list->picked = deferred->ordinals[deferred->next];
  return deferred->moves[deferred->next++];
}
