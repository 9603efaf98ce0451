#include "search/ttable.h"

#include <gtest/gtest.h>

#include <string>

#include "board/notation.h"
#include "eval/evalcache.h"
#include "eval/pawns.h"
#include "search/engine.h"
#include "search/threads.h"
#include "support/init.h"

namespace {

// Keys that share one bucket in every table size: equal low 32 bits.
constexpr uint64_t KeyInBucket(uint32_t bucket, uint32_t n) { return (uint64_t{n + 1} << 32) | bucket; }

class TTableTest : public testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine = CreateEngine();
    ResetEngine(engine);
    ASSERT_EQ(TTableAllocate(&engine->ttable, 1), 1);
  }
  void TearDown() override { FreeTables(engine); }

  void At(uint64_t key) { engine->pos.poskey = key; }
  Move HashMove(int ply) const { return engine->state.plies[ply].list.hash_move; }
  const TTEntry& Entry(uint64_t key, int i) const {
    return engine->ttable.buckets[static_cast<uint32_t>(key) & engine->ttable.mask].entry[i];
  }
  int Query(int32_t* value, int32_t beta, int ply, int depth) { return TTableQuery(engine, value, beta, ply, depth); }

  Engine* engine = nullptr;
};

const Move E2E4 = MakeMove(E2, E4, PAWN);
const Move G1F3 = MakeMove(G1, F3, KNIGHT);
const Move D2D4 = MakeMove(D2, D4, PAWN);

TEST_F(TTableTest, AllocationSizesTheBuckets) {
  for (const auto& [mb, buckets] : {std::pair{1, 16384}, {3, 65536}, {32, 524288}}) {
    ASSERT_EQ(TTableAllocate(&engine->ttable, mb), 1);
    EXPECT_EQ(engine->ttable.size_mb, mb);
    EXPECT_EQ(engine->ttable.bucket_count, buckets);
    EXPECT_EQ(engine->ttable.mask, static_cast<uint32_t>(buckets - 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(engine->ttable.buckets) % 64, 0u);
  }
}

// Sizing a table to the size it has empties it and keeps its storage (whose pages are resident
// already); another size gets storage of that size.
TEST_F(TTableTest, SizingToTheSameSizeEmptiesTheTables) {
  AllocateTables(engine);
  At(KeyInBucket(7, 1));
  TTableStore(engine, 0, 5, BOUND_EXACT, 40, E2E4);
  EvalCacheStore(&engine->eval_cache, &engine->pos, 40);
  const TTBucket* buckets = engine->ttable.buckets;
  const EvalCacheEntry* entries = engine->eval_cache.entries;
  ASSERT_EQ(TTableAllocate(&engine->ttable, engine->ttable.size_mb), 1);
  ASSERT_EQ(EvalCacheAllocate(&engine->eval_cache, engine->eval_cache.size_mb), 1);
  EXPECT_EQ(engine->ttable.buckets, buckets);
  EXPECT_EQ(engine->eval_cache.entries, entries);
  EXPECT_EQ(engine->ttable.used, 0);
  int32_t v = 0;
  EXPECT_EQ(Query(&v, 100, 0, 5), 0);
  EXPECT_EQ(EvalCacheQuery(&engine->eval_cache, &engine->pos, &v), 0);
  ASSERT_EQ(TTableAllocate(&engine->ttable, 1), 1);
  EXPECT_EQ(engine->ttable.bucket_count, 16384);
}

TEST_F(TTableTest, CachesOfTheEngineGetTheirDefaultSizes) {
  ResetEngine(engine);
  AllocateTables(engine);
  EXPECT_EQ(engine->ttable.bucket_count, 524288);
  EXPECT_EQ(engine->eval_cache.entry_count, 262144);
  EXPECT_EQ(engine->pawn_cache.entry_count, 16384);
}

TEST(PackInfo, RoundTripsAtTheFieldLimits) {
  struct Case {
    int flags, depth, seq;
    Move best;
    int value;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {BOUND_EXACT, 127, 15, 0xFFFFFFFFu, 229376},  // every field at its top
      {BOUND_UPPER, 0, 0, NO_MOVE, -32767},         // value field at 0
      {BOUND_LOWER, 62, 7, MakeMove(E7, D8, PAWN, ROOK, QUEEN), -30061},
      {7, 1, 1, 1, 30061},
  };
  for (const Case& c : cases) {
    const uint64_t info = PackInfo(c.flags, c.depth, c.seq, c.best, c.value);
    EXPECT_EQ(InfoFlags(info), c.flags);
    EXPECT_EQ(InfoDepth(info), c.depth);
    EXPECT_EQ(InfoSeq(info), c.seq);
    EXPECT_EQ(InfoBest(info), c.best);
    EXPECT_EQ(InfoValue(info), c.value);
  }
  EXPECT_EQ(PackInfo(BOUND_LOWER, 5, 3, 0x831C, 0), 4ull | 5ull << 3 | 3ull << 10 | 0x831Cull << 14 | 32767ull << 46);
}

TEST(PackInfoDeathTest, FieldsThatDoNotFitFailTheCheck) {
  EXPECT_DEATH(PackInfo(8, 0, 0, 0, 0), "PackInfo");
  EXPECT_DEATH(PackInfo(1, 128, 0, 0, 0), "PackInfo");
  EXPECT_DEATH(PackInfo(1, -1, 0, 0, 0), "PackInfo");
  EXPECT_DEATH(PackInfo(1, 0, 16, 0, 0), "PackInfo");
  EXPECT_DEATH(PackInfo(1, 0, 0, 0, -32768), "PackInfo");
  EXPECT_DEATH(PackInfo(1, 0, 0, 0, 229377), "PackInfo");
}

TEST_F(TTableTest, MateScoresAreKeptRelativeToTheNode) {
  At(0x1234567890ABCDEFull);
  TTableStore(engine, 3, 5, BOUND_EXACT, 29996, E2E4);
  EXPECT_EQ(InfoValue(Entry(0x1234567890ABCDEFull, 0).info), 29998);
  int32_t v = 0;
  EXPECT_EQ(Query(&v, 30000, 3, 5), BOUND_EXACT);
  EXPECT_EQ(v, 29996);
  EXPECT_EQ(Query(&v, 30000, 5, 5), BOUND_EXACT);
  EXPECT_EQ(v, 29994);

  At(0x42);
  TTableStore(engine, 3, 5, BOUND_EXACT, -29996, E2E4);
  EXPECT_EQ(InfoValue(Entry(0x42, 0).info), -29998);
  EXPECT_EQ(Query(&v, 30000, 5, 5), BOUND_EXACT);
  EXPECT_EQ(v, -29994);

  // Tablebase wins too: a win 7 plies nearer the root when read there.
  At(0x44);
  TTableStore(engine, 9, 5, BOUND_EXACT, 29790, E2E4);
  EXPECT_EQ(Query(&v, 30000, 2, 5), BOUND_EXACT);
  EXPECT_EQ(v, 29797);

  // Ordinary scores are stored as they are.
  At(0x43);
  TTableStore(engine, 9, 5, BOUND_EXACT, PROVEN_THRESHOLD, E2E4);
  EXPECT_EQ(Query(&v, 30000, 2, 5), BOUND_EXACT);
  EXPECT_EQ(v, PROVEN_THRESHOLD);
}

// A zero-window node next to a mate stores beta (or beta - 1) as its bound; that can lie
// just outside the mate range, or get carried there by the ply conversion. Bounds are
// pulled back into the range instead of ending the process; exact values keep the check.
TEST_F(TTableTest, BoundsBeyondTheMateRangeAreClamped) {
  int32_t v = 0;
  At(0x100);
  TTableStore(engine, 5, 4, BOUND_LOWER, 30000, G1F3);  // beta of the window (29999, 30000)
  EXPECT_EQ(InfoValue(Entry(0x100, 0).info), 29999 + 5 - 1);
  EXPECT_EQ(Query(&v, 29999, 5, 4), BOUND_LOWER);
  EXPECT_EQ(Query(&v, 29999, 1, 4), BOUND_LOWER);  // 30003 read at ply 1 is clamped to 29999

  At(0x200);
  TTableStore(engine, 4, 4, BOUND_UPPER, -30000, 0);  // beta - 1 of the window (-30000, -29999)
  v = -29999;
  EXPECT_EQ(Query(&v, -29998, 2, 4), BOUND_UPPER);

  // A bound that is in range when stored deep in the tree leaves it when read near the root.
  At(0x300);
  TTableStore(engine, 20, 4, BOUND_LOWER, 29990, G1F3);
  EXPECT_EQ(Query(&v, 29999, 2, 4), BOUND_LOWER);
  At(0x400);
  TTableStore(engine, 20, 4, BOUND_UPPER, -29990, 0);
  v = -29999;
  EXPECT_EQ(Query(&v, -29998, 2, 4), BOUND_UPPER);
}

TEST_F(TTableTest, ExactValuesBeyondTheMateRangeStillFailTheCheck) {
  At(0x500);
  EXPECT_DEATH(TTableStore(engine, 3, 4, BOUND_EXACT, 30001, 0), "TTableStore\\(\\)");
  // An exact entry that a probe at a smaller ply would carry past the range.
  TTableStore(engine, 20, 4, BOUND_EXACT, 29990, 0);
  int32_t v = 0;
  EXPECT_DEATH(Query(&v, 30000, 1, 4), "TTableQuery\\(\\)");
}

TEST_F(TTableTest, QueryResultsByBoundAndDepth) {
  struct Case {
    int flags, stored_depth, stored;
    int32_t value_in, beta;
    int depth, result;
    int32_t value_out;
  };
  const Case cases[] = {
      {BOUND_EXACT, 6, 42, -100, 100, 6, BOUND_EXACT, 42},
      {BOUND_EXACT, 9, 42, -100, 100, 6, BOUND_EXACT, 42},
      {BOUND_EXACT, 5, 42, -100, 100, 6, 0, -100},
      {BOUND_LOWER, 6, 100, 99, 100, 6, BOUND_LOWER, 99},
      {BOUND_LOWER, 6, 100, 100, 101, 6, 0, 100},
      {BOUND_LOWER, 4, 100, 99, 100, 6, 0, 99},
      {BOUND_UPPER, 6, 10, 10, 11, 6, BOUND_UPPER, 10},
      {BOUND_UPPER, 6, 10, 9, 10, 6, 0, 9},                // fails neither test
      {BOUND_UPPER, 4, 10, 49, 50, 6, AVOID_NULL, 49},     // too shallow, still below beta
      {BOUND_UPPER, 9, 10, 49, 50, 6, BOUND_UPPER, 49},    // three plies deeper: the fail low wins
      {BOUND_UPPER, 9, 10, 5, 50, 6, AVOID_NULL, 5},       // no fail low, only the null hint
      {BOUND_UPPER, 10, 10, 5, 50, 6, 0, 5},               // more than three plies deeper
      {BOUND_UPPER, 4, 10, 5, 10, 6, 0, 5},                // not below beta
  };
  uint64_t key = 0x9000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " stored depth " << c.stored_depth << " beta " << c.beta
                                    << " depth " << c.depth);
    At(++key);
    TTableStore(engine, 2, c.stored_depth, c.flags, c.stored, D2D4);
    int32_t v = c.value_in;
    EXPECT_EQ(Query(&v, c.beta, 2, c.depth), c.result);
    EXPECT_EQ(v, c.value_out);
    EXPECT_EQ(HashMove(2), D2D4);  // offered whatever the depth
  }
}

TEST_F(TTableTest, MissesClearTheHashMove) {
  engine->state.plies[7].list.hash_move = E2E4;
  At(0x777);
  int32_t v = 0;
  EXPECT_EQ(Query(&v, 10, 7, 1), 0);
  EXPECT_EQ(HashMove(7), 0u);
  Move m = E2E4;
  TTableBestMove(engine, &m);
  EXPECT_EQ(m, 0u);
}

// Threads on one table keep a position's entry of this search against a bound from more than
// three plies less; an exact value, an entry of an earlier search and one thread's table take
// the new store as before.
TEST_F(TTableTest, ASharedTableKeepsAMuchDeeperEntryOfThePosition) {
  struct Case {
    int threads;
    bool earlier_search;
    int flags, depth, depth_after;
  };
  const Case cases[] = {
      {2, false, BOUND_UPPER, 6, 10}, {2, false, BOUND_LOWER, 6, 10}, {4, false, BOUND_UPPER, 1, 10},
      {2, false, BOUND_UPPER, 7, 7},  {2, false, BOUND_EXACT, 2, 2},  {2, true, BOUND_UPPER, 2, 2},
      {1, false, BOUND_UPPER, 2, 2},
  };
  const uint64_t key = KeyInBucket(3, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, flags " << c.flags << ", depth " << c.depth
                                    << (c.earlier_search ? ", entry of an earlier search" : ""));
    SetSearchThreads(engine, c.threads);
    TTableClear(&engine->ttable);
    At(key);
    TTableStore(engine, 1, 10, BOUND_LOWER, 50, E2E4);
    if (c.earlier_search) TTableNextSeq(&engine->ttable);
    TTableStore(engine, 1, c.depth, c.flags, 40, G1F3);
    EXPECT_EQ(InfoDepth(Entry(key, 0).info), c.depth_after);
    EXPECT_EQ(InfoBest(Entry(key, 0).info), c.depth_after == 10 ? E2E4 : G1F3);
  }
  SetSearchThreads(engine, 1);
}

TEST_F(TTableTest, StoreWithoutMoveKeepsTheBestMoveOfTheSamePosition) {
  At(KeyInBucket(5, 0));
  TTableStore(engine, 1, 3, BOUND_LOWER, 50, E2E4);
  TTableStore(engine, 1, 4, BOUND_UPPER, 40, 0);
  EXPECT_EQ(InfoBest(Entry(KeyInBucket(5, 0), 0).info), E2E4);
  EXPECT_EQ(InfoDepth(Entry(KeyInBucket(5, 0), 0).info), 4);
  int32_t v = 0;
  Query(&v, 100, 1, 1);
  EXPECT_EQ(HashMove(1), E2E4);
  Move m = 0;
  TTableBestMove(engine, &m);
  EXPECT_EQ(m, E2E4);
  // A new best move replaces the old one.
  TTableStore(engine, 1, 4, BOUND_LOWER, 60, G1F3);
  TTableBestMove(engine, &m);
  EXPECT_EQ(m, G1F3);
}

TEST_F(TTableTest, EntryTakenFromAnotherPositionInheritsNoMove) {
  for (uint32_t n = 0; n < 4; ++n) {
    At(KeyInBucket(9, n));
    TTableStore(engine, 1, 5, BOUND_LOWER, 10, E2E4);
  }
  At(KeyInBucket(9, 4));
  TTableStore(engine, 1, 1, BOUND_UPPER, 10, 0);
  EXPECT_EQ(EntryKey(Entry(KeyInBucket(9, 4), 0)), KeyInBucket(9, 4));
  Move m = E2E4;
  TTableBestMove(engine, &m);
  EXPECT_EQ(m, 0u);
  int32_t v = 0;
  Query(&v, 100, 1, 1);
  EXPECT_EQ(HashMove(1), 0u);
}

TEST_F(TTableTest, ReplacementPrefersTheShallowestEntryOfAnEarlierSearch) {
  const uint32_t b = 77;
  // seq 0: entries 0 (depth 5) and 2 (depth 3); seq 1: entries 1 (depth 2) and 3 (depth 7).
  At(KeyInBucket(b, 0));
  TTableStore(engine, 1, 5, BOUND_LOWER, 0, E2E4);
  At(KeyInBucket(b, 1));
  TTableStore(engine, 1, 9, BOUND_LOWER, 0, E2E4);
  At(KeyInBucket(b, 2));
  TTableStore(engine, 1, 3, BOUND_LOWER, 0, E2E4);
  TTableNextSeq(&engine->ttable);
  At(KeyInBucket(b, 1));
  TTableStore(engine, 1, 2, BOUND_LOWER, 0, E2E4);  // same key: rewritten in place, now current
  At(KeyInBucket(b, 3));
  TTableStore(engine, 1, 7, BOUND_LOWER, 0, E2E4);
  EXPECT_EQ(engine->ttable.used, 4);

  auto store_new = [&](uint32_t n) {
    At(KeyInBucket(b, n));
    TTableStore(engine, 1, 6, BOUND_LOWER, 0, G1F3);
    for (int i = 0; i < 4; ++i)
      if (EntryKey(Entry(KeyInBucket(b, n), i)) == KeyInBucket(b, n)) return i;
    return -1;
  };
  EXPECT_EQ(store_new(4), 2);  // the depth-3 entry of the earlier search, not the current depth-2 one
  EXPECT_EQ(store_new(5), 0);  // the last entry of the earlier search
  EXPECT_EQ(store_new(6), 1);  // all current now: the shallowest, depth 2
  EXPECT_EQ(store_new(7), 0);  // depths 6, 6, 6, 7: the first of the shallowest
  EXPECT_EQ(engine->ttable.used, 4);
}

TEST_F(TTableTest, SequenceNumberWrapsAfterSixteenSearches) {
  engine->ttable.seq = 14;
  TTableNextSeq(&engine->ttable);
  EXPECT_EQ(engine->ttable.seq, 15);
  TTableNextSeq(&engine->ttable);
  EXPECT_EQ(engine->ttable.seq, 0);
  At(0x55);
  TTableNextSeq(&engine->ttable);
  TTableStore(engine, 1, 1, BOUND_LOWER, 0, 0);
  EXPECT_EQ(InfoSeq(Entry(0x55, 0).info), 1);
}

TEST_F(TTableTest, FillCountsFilledEntriesPerMille) {
  EXPECT_EQ(TTableFill(&engine->ttable), 0.0);
  const uint32_t buckets = static_cast<uint32_t>(engine->ttable.bucket_count);
  for (uint32_t b = 0; b < buckets; ++b) {
    for (uint32_t n = 0; n < 4; ++n) {
      At(KeyInBucket(b, n));
      TTableStore(engine, 1, 1, BOUND_EXACT, 0, 0);
    }
    if (b == buckets / 2 - 1) {
      EXPECT_EQ(TTableFill(&engine->ttable), 500.0);
    }
  }
  EXPECT_EQ(TTableFill(&engine->ttable), 1000.0);
  // Rewriting filled entries fills nothing more.
  At(KeyInBucket(0, 9));
  TTableStore(engine, 1, 1, BOUND_EXACT, 0, 0);
  EXPECT_EQ(TTableFill(&engine->ttable), 1000.0);
  TTableClear(&engine->ttable);
  EXPECT_EQ(TTableFill(&engine->ttable), 0.0);
  int32_t v = 0;
  EXPECT_EQ(Query(&v, 10, 1, 1), 0);
}

TEST_F(TTableTest, WithoutStorageProbesMissAndStoresAreDropped) {
  TTableFree(&engine->ttable);
  ASSERT_EQ(engine->ttable.buckets, nullptr);
  At(0x99);
  TTableStore(engine, 1, 1, BOUND_EXACT, 5, E2E4);
  int32_t v = 0;
  engine->state.plies[1].list.hash_move = E2E4;
  EXPECT_EQ(Query(&v, 10, 1, 1), 0);
  EXPECT_EQ(HashMove(1), 0u);
  Move m = E2E4;
  TTableBestMove(engine, &m);
  EXPECT_EQ(m, 0u);
  EXPECT_EQ(TTableFill(&engine->ttable), 0.0);
  TTableClear(&engine->ttable);
  TTableFree(&engine->ttable);
  testing::internal::CaptureStdout();
  TTableDump(engine);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# Transposition table:\n");
}

TEST_F(TTableTest, DumpPrintsTheEntriesOfThePosition) {
  At(KeyInBucket(3, 0));
  testing::internal::CaptureStdout();
  TTableDump(engine);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# Transposition table:\n");

  At(KeyInBucket(3, 1));  // same bucket, another position
  TTableStore(engine, 1, 2, BOUND_UPPER, 7, 0);
  At(KeyInBucket(3, 0));
  TTableNextSeq(&engine->ttable);
  TTableStore(engine, 4, 6, BOUND_LOWER, 29990, E2E4);  // printed as stored: 29993
  char move_text[8];
  MoveToText(move_text, E2E4, &engine->pos, engine->fen_version);
  testing::internal::CaptureStdout();
  TTableDump(engine);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("# Transposition table:\n# Flag = 4 Depth = 6 Seq. = 1 Value = 29993 Move = ") + move_text +
                "\n");
}

}  // namespace
