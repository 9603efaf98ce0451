// The reference engine's evaluation, pinned: scores of varied positions taken before the
// tapered evaluation was added. A change to the designed evaluation shows up here first,
// position by position, before it shows up in the bench signature.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "eval/designed.h"
#include "search/engine.h"
#include "support/init.h"

namespace {

TEST(ReferenceEvaluation, PinnedScores) {
  struct Case {
    const char* fen;
    int32_t score;  // side to move's, full window
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 28},
      {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9", -5},
      {"2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b - - 0 13", 1},
      {"r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b - - 0 13", 17},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", -38},
      {"8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 99 50", -1},
      {"8/pp3kpp/8/3N4/8/8/PP1n1KPP/8 w - - 0 1", 5},
      {"r1q1r1k1/1p3pbp/p1np2p1/2p1p3/2P1P1n1/P1NP1N1P/1P2BPP1/R1BQR1K1 w - - 0 14", 328},
      {"1r4k1/p4ppp/2Q5/3pq3/8/P6P/1P3PP1/2R3K1 w - - 0 26", -75},
      {"8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1", -338},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 104},
      {"8/8/1k6/8/8/2K5/6B1/5N2 w - - 0 1", 701},
      {"4k3/8/2n5/8/8/8/3R4/4K3 b - - 0 1", -328},
  };
  InitEngineTablesOnce();
  Engine* engine = CreateEngine();
  ResetEngine(engine);
  AllocateTables(engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    ASSERT_EQ(ParseFen(&engine->pos, c.fen, &engine->fen_version), 1);
    EXPECT_EQ(EvaluateDesigned(engine, -MATE, MATE), c.score);
    EXPECT_EQ(EvaluateDesigned(engine, -MATE, MATE), c.score);  // and from the cache
  }
  FreeTables(engine);
}

}  // namespace
