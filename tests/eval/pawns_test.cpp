#include "eval/pawns.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "board/fen.h"
#include "search/engine.h"
#include "support/init.h"
#include "support/squares.h"

namespace {

Bitboard Files(const std::string& files) {
  Bitboard b = 0;
  for (char f : files) b |= FILE_A << (f - 'a');
  return b;
}

class PawnsTest : public testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine = CreateEngine();
    ResetEngine(engine);
    AllocateTables(engine);
  }
  void TearDown() override { FreeTables(engine); }

  void Set(const char* fen) {
    int fen_version = 0;
    ASSERT_EQ(ParseFen(&engine->pos, fen, &fen_version), 1) << fen;
  }

  Engine* engine = nullptr;
};

struct Formation {
  const char* fen;
  Bitboard open, half_open_white, half_open_black, passed_white, passed_black, weak_white, weak_black;
};

TEST_F(PawnsTest, FormationsGiveTheirRecords) {
  const Formation cases[] = {
      // No pawns: every file open, nothing else.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", ~Bitboard{0}, 0, 0, 0, 0, 0, 0},
      // A pawn beside an enemy pawn is passed; one with the enemy pawn diagonally ahead is not.
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1", Files("abcfgh"), Files("e"), Files("d"), Squares({D5}), Squares({E5}),
       Squares({D5}), Squares({E5})},
      {"4k3/8/4p3/3P4/8/8/8/4K3 w - - 0 1", Files("abcfgh"), Files("e"), Files("d"), 0, 0, Squares({D5}),
       Squares({E6})},
      // A neighbour behind can come up to defend; one ahead cannot.
      {"4k3/8/8/8/3P4/4P3/8/4K3 w - - 0 1", Files("abcfgh"), 0, Files("de"), Squares({D4, E3}), 0, Squares({E3}), 0},
      {"4k3/8/8/4P3/3P4/8/8/4K3 w - - 0 1", Files("abcfgh"), 0, Files("de"), Squares({D4, E5}), 0, Squares({D4}), 0},
      {"4k3/8/4p3/3p4/8/8/8/4K3 w - - 0 1", Files("abcfgh"), Files("de"), 0, 0, Squares({D5, E6}), 0, Squares({E6})},
      // Edge files do not see each other across the board.
      {"4k3/8/p7/8/7P/8/8/4K3 w - - 0 1", Files("bcdefg"), Files("a"), Files("h"), Squares({H4}), Squares({A6}),
       Squares({H4}), Squares({A6})},
      {"4k3/8/8/8/P7/7P/8/4K3 w - - 0 1", Files("bcdefg"), 0, Files("ah"), Squares({A4, H3}), 0, Squares({A4, H3}), 0},
      // The start position: closed files, nothing passed or weak.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0, 0, 0, 0, 0},
      // Mixed: b2 can still come up beside c5, the f7 pawn has no neighbour left.
      {"4k3/pp3p2/8/2P5/8/8/PP6/4K3 w - - 0 1", Files("degh"), Files("f"), Files("c"), 0, Squares({F7}), 0,
       Squares({F7})},
      // Doubled isolated pawns: both passed and both weak.
      {"4k3/8/8/8/2P5/2P5/8/4K3 w - - 0 1", Files("abdefgh"), 0, Files("c"), Squares({C3, C4}), 0, Squares({C3, C4}),
       0},
  };
  for (const Formation& c : cases) {
    SCOPED_TRACE(c.fen);
    Set(c.fen);
    PawnInfo p{};
    ComputePawnInfo(&engine->pos, &p);
    EXPECT_EQ(p.pawnkey, engine->pos.pawnkey);
    EXPECT_EQ(p.open_files, c.open);
    EXPECT_EQ(p.half_open_white, c.half_open_white);
    EXPECT_EQ(p.half_open_black, c.half_open_black);
    EXPECT_EQ(p.passed_white, c.passed_white);
    EXPECT_EQ(p.passed_black, c.passed_black);
    EXPECT_EQ(p.weak_white, c.weak_white);
    EXPECT_EQ(p.weak_black, c.weak_black);
  }
}

TEST_F(PawnsTest, EqualPawnsShareOneEntry) {
  SearchStats& stats = engine->state.stats;
  Set("4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1");
  const PawnInfo* first = GetPawnInfo(engine);
  EXPECT_EQ(stats.pawn_eval_calls, 1);
  EXPECT_EQ(stats.pawn_cache_hits, 0);
  Set("r3k3/8/8/3Pp3/8/8/8/R3K3 b - - 0 1");
  const PawnInfo* second = GetPawnInfo(engine);
  EXPECT_EQ(stats.pawn_eval_calls, 2);
  EXPECT_EQ(stats.pawn_cache_hits, 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->passed_white, Squares({D5}));

  PawnCacheClear(&engine->pawn_cache);
  const PawnInfo* third = GetPawnInfo(engine);
  EXPECT_EQ(stats.pawn_cache_hits, 1);
  EXPECT_EQ(third->passed_white, Squares({D5}));
}

// Key 0 (no pawns, no en-passant square) is also what an unused slot holds; its
// all-zero record would close every file.
TEST_F(PawnsTest, PawnlessPositionsSeeOpenFilesInAFreshCache) {
  Set("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_EQ(engine->pos.pawnkey, 0u);
  for (int i = 0; i < 2; ++i) {
    const PawnInfo* p = GetPawnInfo(engine);
    EXPECT_EQ(p->open_files, ~Bitboard{0});
    EXPECT_EQ(p->passed_white | p->passed_black | p->weak_white | p->weak_black, 0u);
  }
  EXPECT_EQ(engine->state.stats.pawn_cache_hits, 0);
}

TEST_F(PawnsTest, WithoutStorageTheRecordIsComputed) {
  PawnCacheFree(&engine->pawn_cache);
  ASSERT_EQ(engine->pawn_cache.entries, nullptr);
  Set("4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(GetPawnInfo(engine)->passed_black, Squares({E5}));
  EXPECT_EQ(engine->state.stats.pawn_cache_hits, 0);
  EXPECT_EQ(engine->state.stats.pawn_eval_calls, 2);
  PawnCacheClear(&engine->pawn_cache);
}

TEST_F(PawnsTest, AllocationSizes) {
  PawnCache* cache = &engine->pawn_cache;
  EXPECT_EQ(cache->entry_count, 16384);
  for (const auto& [mb, entries] : {std::pair{3, 65536}, {1, 16384}, {16, 262144}}) {
    ASSERT_EQ(PawnCacheAllocate(cache, mb), 1);
    EXPECT_EQ(cache->size_mb, mb);
    EXPECT_EQ(cache->entry_count, entries);
    EXPECT_EQ(cache->mask, static_cast<uint32_t>(entries - 1));
  }
}

}  // namespace
