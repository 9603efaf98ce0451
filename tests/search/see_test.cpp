#include "search/see.h"

#include <gtest/gtest.h>

#include "board/attacks.h"
#include "search/search_support.h"

using search_test::EngineAt;
using search_test::FindMove;

namespace {

// Worked by hand: Qxe6 fxe6 dxe6, then (entering by x-ray, each piece once) Rc4, Ng7, Qb3,
// Ba2, Bc2, Rb6, Qf5, Bh3, Bg2, Qe3, Re1, Rc1: fifteen gains. Black stops after fxe6 dxe6.
constexpr int32_t LONG_EXCHANGE_SEE = -750;

struct SeeCase {
  const char* name;
  const char* fen;
  const char* move;
  int32_t see;
};

constexpr SeeCase SEE_CASES[] = {
    {"pawn takes undefended queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 950},
    {"pawn takes queen defended by a pawn", "4k3/8/4p3/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 850},
    {"queen takes pawn defended by a pawn", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -850},
    {"rook takes defended pawn, alone", "4r1k1/8/8/4p3/8/8/4R3/K7 w - - 0 1", "e2e5", -420},
    {"rook takes defended pawn, rook behind on e1", "4r1k1/8/8/4p3/8/8/4R3/K3R3 w - - 0 1", "e2e5", 100},
    {"rook takes defended pawn, rook on a2 joins", "4r1k1/8/8/4p3/8/8/R3R3/1K6 w - - 0 1", "e2e5", 100},
    {"rook takes defended pawn, rook on h2 does not", "4r1k1/8/8/4p3/8/8/4R2R/1K6 w - - 0 1", "e2e5", -420},
    {"rook takes rook, recaptured", "3rk3/3r4/8/8/8/8/8/3RK3 w - - 0 1", "d1d7", 0},
    {"knight takes bishop defended by a pawn", "4k3/2p5/3b4/8/4N3/8/8/4K3 w - - 0 1", "e4d6", 5},
    {"king recaptures when nothing stands behind", "3k4/3p4/8/8/8/8/3R4/4K3 w - - 0 1", "d2d7", -420},
    {"king declines a recapture into an x-ray", "3k4/3p4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 100},
    {"king takes an undefended rook", "4k3/8/8/8/8/3r4/3K4/8 w - - 0 1", "d2d3", 520},
    {"quiet queen promotion on an attacked square", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", -100},
    {"quiet queen promotion on a safe square", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 0},
    {"black to move: bishop takes defended knight", "4k3/8/8/3b4/4N3/5P2/8/4K3 b - - 0 1", "d5e4", -5},
    {"en passant capture scores no victim", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
};

}  // namespace

TEST(See, Table) {
  for (const SeeCase& c : SEE_CASES) {
    SCOPED_TRACE(c.name);
    Engine* engine = EngineAt(c.fen);
    const Move m = FindMove(&engine->pos, c.move);
    ASSERT_NE(m, NO_MOVE) << c.move;
    EXPECT_EQ(SEE(m, &engine->pos), c.see);
  }
}

// Two queens per side: without the record of used squares the x-ray lookups re-add pieces
// that have already captured, and the gain list ran to 38 entries.
TEST(See, LongExchangeUsesEachPieceOnce) {
  Engine* engine = EngineAt("8/3K1pNn/1R2p1p1/3P1q2/2r1Q3/1q2Q2B/B1b2Nb1/2R1r1k1 w - - 0 1");
  const Move m = FindMove(&engine->pos, "e4e6");
  ASSERT_NE(m, NO_MOVE);
  EXPECT_EQ(SEE(m, &engine->pos), LONG_EXCHANGE_SEE);
}

TEST(See, XraySlidersByLineClass) {
  Engine* engine = EngineAt("4k3/8/8/3q4/8/1B6/3R4/4K3 w - - 0 1");
  const Position* pos = &engine->pos;
  // From d4: the rook on d2 (file) and the bishop on b3... is not on d4's diagonals.
  EXPECT_EQ(XraySliders(pos, WHITE, D4, LINE_FILE), SquareBit(D2));
  EXPECT_EQ(XraySliders(pos, WHITE, D4, LINE_RANK), SquareBit(D2));
  EXPECT_EQ(XraySliders(pos, BLACK, D4, LINE_FILE), SquareBit(D5));
  EXPECT_EQ(XraySliders(pos, BLACK, D4, LINE_DIAG), Bitboard{0});
  EXPECT_EQ(XraySliders(pos, WHITE, C4, LINE_DIAG), SquareBit(B3));
  EXPECT_EQ(XraySliders(pos, WHITE, C4, LINE_ANTIDIAG), SquareBit(B3));
  EXPECT_EQ(XraySliders(pos, WHITE, D4, LINE_NONE), Bitboard{0});
}
