#include "core/slots.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
