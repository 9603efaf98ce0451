#include "eval/evalcache.h"

#include <gtest/gtest.h>

#include "search/engine.h"

namespace {

class EvalCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    engine = CreateEngine();
    cache = &engine->eval_cache;
    *cache = EvalCache{};
    ASSERT_EQ(EvalCacheAllocate(cache, 1), 1);
  }
  void TearDown() override { EvalCacheFree(cache); }

  int Query(uint64_t key, int32_t* value) {
    engine->pos.poskey = key;
    return EvalCacheQuery(cache, &engine->pos, value);
  }
  void Store(uint64_t key, int32_t value) {
    engine->pos.poskey = key;
    EvalCacheStore(cache, &engine->pos, value);
  }

  Engine* engine = nullptr;
  EvalCache* cache = nullptr;
};

TEST_F(EvalCacheTest, AllocationSizes) {
  for (const auto& [mb, entries] : {std::pair{3, 262144}, {1, 65536}, {32, 2097152}}) {
    ASSERT_EQ(EvalCacheAllocate(cache, mb), 1);
    EXPECT_EQ(cache->size_mb, mb);
    EXPECT_EQ(cache->entry_count, entries);
    EXPECT_EQ(cache->mask, static_cast<uint32_t>(entries - 1));
  }
}

TEST_F(EvalCacheTest, StoreThenQueryByFullKey) {
  int32_t v = 12345;
  EXPECT_EQ(Query(0xABCDEF0012345678ull, &v), 0);
  EXPECT_EQ(v, 12345);  // a miss leaves the output alone
  Store(0xABCDEF0012345678ull, -250);
  EXPECT_EQ(Query(0xABCDEF0012345678ull, &v), 1);
  EXPECT_EQ(v, -250);
  // Same slot and same low half, other high half: a different position.
  EXPECT_EQ(Query(0xABCDEF0112345678ull, &v), 0);
  // A store into a taken slot replaces it unconditionally.
  Store(0x1111111112345678ull, 77);
  EXPECT_EQ(Query(0xABCDEF0012345678ull, &v), 0);
  EXPECT_EQ(Query(0x1111111112345678ull, &v), 1);
  EXPECT_EQ(v, 77);
}

// Threads share the cache without a lock: a slot holding one store's key word and another's
// value must read as a miss for both positions, never as either one's evaluation.
TEST_F(EvalCacheTest, AnEntryMixedFromTwoStoresIsAMiss) {
  const uint64_t a = 0xABCDEF0012345678ull, b = 0x1111111112345678ull;  // one slot
  int32_t v = 0;
  Store(a, -250);
  EvalCacheEntry& slot = cache->entries[static_cast<uint32_t>(a) & cache->mask];
  slot.value = 77;  // b's value landed, b's key word not yet
  EXPECT_EQ(Query(a, &v), 0);
  EXPECT_EQ(Query(b, &v), 0);
  Store(b, 77);
  slot.value = -250;  // the other way round
  EXPECT_EQ(Query(a, &v), 0);
  EXPECT_EQ(Query(b, &v), 0);
  EXPECT_EQ(v, 0);
}

TEST_F(EvalCacheTest, ClearEmptiesEverySlot) {
  Store(0x55, 1);
  Store(0x66, 2);
  EvalCacheClear(cache);
  int32_t v = 0;
  EXPECT_EQ(Query(0x55, &v), 0);
  EXPECT_EQ(Query(0x66, &v), 0);
}

TEST_F(EvalCacheTest, WithoutStorageEveryQueryMisses) {
  EvalCacheFree(cache);
  ASSERT_EQ(cache->entries, nullptr);
  Store(0x55, 1);
  int32_t v = 9;
  EXPECT_EQ(Query(0x55, &v), 0);
  EXPECT_EQ(v, 9);
  EvalCacheClear(cache);
  EvalCacheFree(cache);
}

}  // namespace
