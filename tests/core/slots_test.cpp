#include "core/slots.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

TEST(CacheSlotCount, RoundsUpToAPowerOfTwoWithoutOverflow) {
  struct Case {
    int64_t mb, slot_bytes, slots;
  };
  const Case cases[] = {
      {1, 64, 16384},         {3, 64, 65536},           {32, 64, 524288},
      {8192, 64, 1ll << 27},  {3, 16, 262144},          {8192, 16, 1ll << 29},
      {5, 64, 131072},        {0, 64, 1},               {1, 1 << 20, 1},
      {1, 1 << 21, 1},        {-5, 64, 1},              {2, 1 << 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mb << " MB of " << c.slot_bytes << " bytes");
    EXPECT_EQ(CacheSlotCount(c.mb, c.slot_bytes), c.slots);
  }
}

// A table's pages are the kernel's to supply at the first touch unless taken at once; taken
// later, they are taken in a search, against its clock. Both a huge-page size and a small one.
TEST(AllocateTableSlots, EveryPageIsResidentAndZeroAtOnce) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (const int mb : {1, 8}) {
    SCOPED_TRACE(testing::Message() << mb << " MB");
    int32_t count = 0;
    uint32_t mask = 0;
    void* slots = AllocateTableSlots(nullptr, mb, 64, int64_t{1} << 30, &count, &mask);
    ASSERT_NE(slots, nullptr);
    const size_t bytes = static_cast<size_t>(count) * 64;
    ASSERT_EQ(bytes, static_cast<size_t>(mb) << 20);
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    ASSERT_EQ(mincore(slots, bytes, resident.data()), 0);
    size_t absent = 0;
    for (const unsigned char r : resident) absent += (r & 1) == 0;
    EXPECT_EQ(absent, 0u) << "of " << resident.size() << " pages";
    const unsigned char* b = static_cast<const unsigned char*>(slots);
    size_t nonzero = 0;
    for (size_t i = 0; i < bytes; ++i) nonzero += b[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    FreeSlots(slots, count, 64);
  }
}

}  // namespace
