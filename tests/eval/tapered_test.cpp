#include "eval/endgame.h"
#include "eval/tapered.h"

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "eval/default_eval.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tuned_weights.h"
#include "search/engine.h"
#include "support/fen_transforms.h"
#include "support/init.h"

namespace {

// Varied positions: openings, king attacks, passed pawns, threats, drawish endings.
const char* const kPositions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w - - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b - - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w - - 3 9",
    "6k1/5ppp/8/8/6Q1/7R/5PPP/6K1 w - - 0 1",
    "2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1BN2/PP3PPP/2R3K1 w - - 0 20",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 99 50",
    "8/8/k7/8/8/8/6P1/6K1 w - - 0 1",
    "6k1/pR6/8/8/8/8/5PPP/6K1 b - - 0 1",
    "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1",
    "8/5k2/3b4/4p3/1B2P3/8/5K2/8 w - - 0 1",
    "8/8/4k3/8/2R5/4K3/8/r7 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
    "1rr3k1/5ppp/8/2q5/8/3R4/3RQPPP/6K1 w - - 0 1",
};

class TaperedTest : public testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    engine = CreateEngine();
    ResetEngine(engine);
    AllocateTables(engine);
  }
  void TearDown() override { FreeTables(engine); }

  void Set(const std::string& fen) {
    int fen_version = 0;
    ASSERT_EQ(ParseFen(&engine->pos, fen.c_str(), &fen_version), 1) << fen;
  }
  // The tapered evaluation itself: the default engine may evaluate with the network instead.
  int32_t Eval(const std::string& fen) {
    Set(fen);
    return EvaluateTaperedCached(EvalContextOf(engine));
  }
  EvalTrace Trace(const std::string& fen) {
    Set(fen);
    EvalTrace trace;
    TraceTapered(&engine->pos, &trace);
    return trace;
  }

  Engine* engine = nullptr;
};

TEST(MirrorFen, MirrorsFilesAndTheEnPassantSquare) {
  EXPECT_EQ(MirrorFen("4k3/8/8/3pP3/8/8/8/R3K2N w - d6 0 9"), "3k4/8/8/3Pp3/8/8/8/N2K3R w - e6 0 9");
}

// Every term is mirrored between the colours and between the wings, so the colour-flipped
// and the left-right mirrored positions score the same for their side to move.
TEST_F(TaperedTest, ColourFlipAndMirrorScoreTheSame) {
  for (const char* fen : kPositions) {
    SCOPED_TRACE(fen);
    const int32_t score = Eval(fen);
    EXPECT_EQ(Eval(FlipFen(fen)), score) << FlipFen(fen);
    EXPECT_EQ(Eval(MirrorFen(fen)), score) << MirrorFen(fen);
    EXPECT_EQ(Eval(MirrorFen(FlipFen(fen))), score);
  }
}

TEST_F(TaperedTest, PhaseLimits) {
  struct Case {
    const char* fen;
    int phase;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", PHASE_MAX},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", PHASE_MAX / 2},
      // Promoted queens do not push the phase past the full set.
      {"rnbqkbnr/pppppppp/8/8/8/8/QQQQ4/RNBQKBNR w - - 0 1", PHASE_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Set(c.fen);
    EXPECT_EQ(GamePhase(&engine->pos), c.phase);
  }
  // At the limits the blend is one half alone.
  const EvalTrace pawns_only = Trace("4k3/pp6/8/8/8/8/5PPP/4K3 w - - 0 1");
  EXPECT_NE(pawns_only.mg, pawns_only.eg);
  EXPECT_EQ(pawns_only.score, pawns_only.eg);
  const EvalTrace full = Trace("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w - - 4 4");
  EXPECT_NE(full.mg, full.eg);
  EXPECT_EQ(full.score, full.mg);
}

// The trace is what the tuner fits: its counts times the weights must give the evaluation's
// own sums, king danger and blend included, to the unit.
TEST_F(TaperedTest, TraceReproducesTheEvaluation) {
  for (const char* fen : kPositions) {
    SCOPED_TRACE(fen);
    const int32_t score = Eval(fen);
    const EvalTrace t = Trace(fen);
    EXPECT_EQ(engine->pos.side_to_move == WHITE ? score : -score, t.score);
    int mg = 0, eg = 0;
    for (int i = 0; i < KD_FIRST; ++i) {
      mg += t.coef[i] * MgOf(eval_weights[i]);
      eg += t.coef[i] * EgOf(eval_weights[i]);
    }
    for (int side = 0; side < 2; ++side) {
      int d = 0;
      for (int i = 0; i < KD_COUNT; ++i) d += t.danger[side][i] * eval_weights[KD_FIRST + i];
      if (d <= 0) continue;
      mg -= (side == WHITE ? 1 : -1) * (d * d / KD_MG_DIVISOR);
      eg -= (side == WHITE ? 1 : -1) * (d / KD_EG_DIVISOR);
    }
    EXPECT_EQ(mg, t.mg);
    EXPECT_EQ(eg, t.eg);
    const int scale = t.scale[eg > 0 ? WHITE : BLACK];
    EXPECT_EQ((mg * t.phase * SCALE_NORMAL + eg * scale * (PHASE_MAX - t.phase)) / (PHASE_MAX * SCALE_NORMAL), t.score);
  }
}

// Single terms read off the trace: White's count less Black's.
TEST_F(TaperedTest, TermCounts) {
  struct Case {
    const char* fen;
    int index;
    int count;
  };
  const Case cases[] = {
      // The rule of the square: the a6 king is one step too far from g8, unless it moves first.
      {"8/8/k7/8/8/8/6P1/6K1 w - - 0 1", W(W_PASSED_UNSTOPPABLE), 1},
      {"8/8/k7/8/8/8/6P1/6K1 b - - 0 1", W(W_PASSED_UNSTOPPABLE), 0},
      {"8/8/1k6/8/8/8/6P1/6K1 w - - 0 1", W(W_PASSED_UNSTOPPABLE), 0},
      // A free path to promotion, but d7 and d8 are held by the king: not a safe one.
      {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", W(W_PASSED_FREE, 4), 1},
      {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", W(W_PASSED_SAFE, 4), 0},
      {"7k/8/8/3P4/8/8/8/4K3 w - - 0 1", W(W_PASSED_SAFE, 4), 1},
      {"4k3/3r4/8/3P4/8/8/8/4K3 w - - 0 1", W(W_PASSED_FREE, 4), 0},
      // Black's passed pawn counts by its own ranks, and so do its king distances (e1 to d3: 2).
      {"4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", W(W_PASSED, 4), -1},
      {"4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", W(W_PASSED_KING_ENEMY, 4), -2},
      // Two a-pawns: both isolated, the rear one doubled.
      {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", W(W_PAWN_ISOLATED), 2},
      {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", W(W_PAWN_DOUBLED), 1},
      // e3 can never be defended and f5 holds e4: backward; the lone f-pawn is isolated.
      {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", W(W_PAWN_BACKWARD), 1},
      {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", W(W_PAWN_ISOLATED), -1},
      {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", W(W_PAWN_CONNECTED, 3), 2},
      {"6k1/pR6/8/8/8/8/8/6K1 w - - 0 1", W(W_ROOK_SEVENTH), 1},
      {"6k1/pR6/8/8/8/8/8/6K1 w - - 0 1", W(W_ROOK_SEMI_OPEN), 0},
      {"6k1/pR6/8/8/8/8/8/6K1 w - - 0 1", W(W_ROOK_OPEN), 1},
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", W(W_THREAT_BY_PAWN, KNIGHT - 1), 1},
      // An undefended pawn attacked by a knight; a defended one is no threat.
      {"4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", W(W_THREAT_BY_MINOR, PAWN - 1), 1},
      {"4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1", W(W_THREAT_BY_MINOR, PAWN - 1), 0},
      {"4k3/p7/8/8/8/8/8/2B1KB2 w - - 0 1", W(W_BISHOP_PAIR), 1},
      {"4k3/p7/8/8/8/8/8/2B1K1B1 w - - 0 1", W(W_BISHOP_PAIR), 0},
      // The knight on a1 reaches b3 and c2; an enemy pawn's square does not count.
      {"4k3/7p/8/8/8/8/8/N3K3 w - - 0 1", W(W_MOBILITY_KNIGHT, 2), 1},
      {"4k3/7p/8/p7/2p5/8/8/N3K3 w - - 0 1", W(W_MOBILITY_KNIGHT, 1), 1},
      // d5 defended by e4: an outpost while no black c- or e-pawn can come to attack it (the e6
      // pawn attacks it now, the c7 pawn can advance to c6); not on the third rank, nor without
      // a defending pawn.
      {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", W(W_OUTPOST, 0), 1},
      {"4k3/8/4p3/3N4/4P3/8/8/4K3 w - - 0 1", W(W_OUTPOST, 0), 0},
      {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", W(W_OUTPOST, 0), 0},
      {"4k3/8/8/8/8/3N4/4P3/4K3 w - - 0 1", W(W_OUTPOST, 0), 0},
      {"4k3/8/8/3N4/8/8/8/4K3 w - - 0 1", W(W_OUTPOST, 0), 0},
      // Black's own: d4 held by e5; a white pawn that has passed it can no longer attack it.
      {"4k3/8/8/2P1p3/3b4/8/8/4K3 w - - 0 1", W(W_OUTPOST, 1), -1},
      {"4k3/8/8/4p3/3b4/2P5/8/4K3 w - - 0 1", W(W_OUTPOST, 1), 0},
      {"4k3/8/4p3/3b4/8/8/8/4K3 w - - 0 1", W(W_OUTPOST, 1), -1},
      {"4k3/8/4p3/3b4/8/2P5/8/4K3 w - - 0 1", W(W_OUTPOST, 1), 0},
      // Shelter and storm, file by file around each king: White's f2 g3 h2 against Black's
      // f7 g7 h7; a corner king still counts three files; a pawn behind the king shields nothing.
      {"6k1/5ppp/8/8/8/6P1/5P1P/6K1 w - - 0 1", W(W_KING_SHELTER, 1), -1},
      {"6k1/5ppp/8/8/8/6P1/5P1P/6K1 w - - 0 1", W(W_KING_SHELTER, 2), 1},
      {"7k/8/8/8/8/8/5PPP/7K w - - 0 1", W(W_KING_SHELTER, 1), 3},
      {"7k/8/8/8/8/8/5PPP/7K w - - 0 1", W(W_KING_SHELTER, 0), -3},
      {"6k1/8/8/8/8/6K1/6P1/8 w - - 0 1", W(W_KING_SHELTER, 1), 0},
      // The nearest of two pawns on a file counts, from each side's own end.
      {"6k1/8/8/8/8/6P1/6P1/6K1 w - - 0 1", W(W_KING_SHELTER, 1), 1},
      {"6k1/8/8/8/8/6P1/6P1/6K1 w - - 0 1", W(W_KING_SHELTER, 2), 0},
      {"6k1/6p1/6p1/8/8/8/8/6K1 w - - 0 1", W(W_KING_SHELTER, 1), -1},
      {"6k1/6p1/6p1/8/8/8/8/6K1 w - - 0 1", W(W_KING_SHELTER, 2), 0},
      // Black's g4 storms White's king from White's fourth rank and shields its own from its fifth.
      {"6k1/8/8/8/6p1/8/8/6K1 w - - 0 1", W(W_KING_STORM, 3), 1},
      {"6k1/8/8/8/6p1/8/8/6K1 w - - 0 1", W(W_KING_SHELTER, 4), -1},
      // The c1 bishop shares its dark squares with d2, not with e2.
      {"4k3/8/8/8/8/8/3PP3/2B1K3 w - - 0 1", W(W_BISHOP_PAWNS), 1},
      // A pawn of either side right in front of a knight.
      {"4k3/8/8/8/3P4/3N4/8/4K3 w - - 0 1", W(W_MINOR_BEHIND_PAWN), 1},
      {"4k3/8/8/8/3p4/3N4/8/4K3 w - - 0 1", W(W_MINOR_BEHIND_PAWN), 1},
      {"4k3/8/8/8/8/3N4/3P4/4K3 w - - 0 1", W(W_MINOR_BEHIND_PAWN), 0},
      // d3-d4 would attack the c5 knight; not with the e5 pawn taking on d4; the double step
      // d2-d4 passes d3, which the knight holds, and still counts.
      {"4k3/8/8/2n5/8/3P4/8/4K3 w - - 0 1", W(W_THREAT_BY_PUSH), 1},
      {"4k3/8/8/2n1p3/8/3P4/8/4K3 w - - 0 1", W(W_THREAT_BY_PUSH), 0},
      {"4k3/8/8/2n5/8/8/3P4/4K3 w - - 0 1", W(W_THREAT_BY_PUSH), 1},
      // An isolated pawn counts as weak and unopposed only while no enemy pawn stands before it.
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", W(W_PAWN_WEAK_UNOPPOSED), 1},
      {"4k3/p7/8/8/8/8/8/4K3 w - - 0 1", W(W_PAWN_WEAK_UNOPPOSED), -1},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", W(W_PAWN_WEAK_UNOPPOSED), 0},
      // The a1 knight is four steps from its king, the a8 bishop four from Black's.
      {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", W(W_KING_PROTECTOR, 0), 4},
      {"b3k3/8/8/8/8/8/8/4K3 w - - 0 1", W(W_KING_PROTECTOR, 1), -4},
      // The rook attacks the d4 knight: hanging until the e5 pawn defends it.
      {"4k3/8/8/8/3n4/8/8/3RK3 w - - 0 1", W(W_HANGING), 1},
      {"4k3/8/8/4p3/3n4/8/8/3RK3 w - - 0 1", W(W_HANGING), 0},
      // The king attacks the undefended d2 pawn, not the one c3 defends.
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", W(W_THREAT_BY_KING), 1},
      {"4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", W(W_THREAT_BY_KING), 0},
      {"3qk3/8/8/8/8/8/8/3RK3 w - - 0 1", W(W_ROOK_QUEEN_FILE), 1},
      {"4kq2/8/8/8/8/8/8/3RK3 w - - 0 1", W(W_ROOK_QUEEN_FILE), 0},
      // A rook behind a passed pawn, the first piece behind it on its file: White's own, Black's,
      // one a knight hides; Black's pawn has White's rook behind it, from d8.
      {"4k3/8/8/3P4/8/8/8/3RK3 w - - 0 1", W(W_ROOK_BEHIND_PASSED, 0), 1},
      {"4k3/8/8/3P4/8/8/7K/3r4 w - - 0 1", W(W_ROOK_BEHIND_PASSED, 1), 1},
      {"4k3/8/8/3P4/8/3N4/8/3RK3 w - - 0 1", W(W_ROOK_BEHIND_PASSED, 0), 0},
      {"3R4/7k/8/8/3p4/8/8/6K1 w - - 0 1", W(W_ROOK_BEHIND_PASSED, 1), -1},
      // A knight with three own pawns; a rook with two.
      {"4k3/8/8/8/8/8/PPP5/1N2K3 w - - 0 1", W(W_PIECE_PAWNS, 0), 3},
      {"r3k3/pp6/8/8/8/8/8/4K3 w - - 0 1", W(W_PIECE_PAWNS, 1), -2},
      // The e2 pawn: one step from White's king, six from Black's. The a2 pawn guards White's
      // wing; Black's king on g8 has none on e to h. No pawns: neither term.
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", W(W_KING_PAWN_DISTANCE), -5},
      {"6k1/8/8/8/8/8/P7/K7 w - - 0 1", W(W_PAWNLESS_FLANK), -1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", W(W_KING_PAWN_DISTANCE), 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", W(W_PAWNLESS_FLANK), 0},
      // The b2 bishop sees d4 and e5 until a pawn stands on d4.
      {"4k3/8/8/8/8/8/1B6/4K3 w - - 0 1", W(W_BISHOP_LONG_DIAGONAL), 1},
      {"4k3/8/8/8/3P4/8/1B6/4K3 w - - 0 1", W(W_BISHOP_LONG_DIAGONAL), 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", W(W_TEMPO), 1},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", W(W_TEMPO), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " index " + std::to_string(c.index));
    EXPECT_EQ(Trace(c.fen).coef[c.index], c.count);
  }
}

TEST_F(TaperedTest, KingDangerUnits) {
  // Queen g4 and rook h3 reach Black's zone (f6-h8): g6 g7 and h6 h7. Of these g7 and h7 are
  // guarded by the king alone; the queen checks safely from c8; f7 g7 h7 shelter the king.
  const EvalTrace t = Trace("6k1/5ppp/8/8/6Q1/7R/5PPP/6K1 w - - 0 1");
  const int16_t* d = t.danger[BLACK];
  EXPECT_EQ(d[W(W_KD_ATTACKER, ROOK - KNIGHT) - KD_FIRST], 1);
  EXPECT_EQ(d[W(W_KD_ATTACKER, QUEEN - KNIGHT) - KD_FIRST], 1);
  EXPECT_EQ(d[W(W_KD_ZONE_HITS) - KD_FIRST], 4);
  EXPECT_EQ(d[W(W_KD_WEAK_ZONE) - KD_FIRST], 2);
  EXPECT_EQ(d[W(W_KD_SAFE_CHECK, QUEEN - KNIGHT) - KD_FIRST], 1);
  EXPECT_EQ(d[W(W_KD_SHELTER) - KD_FIRST], 3);
  EXPECT_EQ(d[W(W_KD_NO_QUEEN) - KD_FIRST], 0);
  EXPECT_EQ(d[W(W_KD_BIAS) - KD_FIRST], 1);
  // One attacker alone starts no danger sum.
  const EvalTrace one = Trace("6k1/5ppp/8/8/6Q1/8/5PPP/6K1 w - - 0 1");
  for (int i = 0; i < KD_COUNT; ++i) EXPECT_EQ(one.danger[BLACK][i], 0) << i;
}

TEST_F(TaperedTest, DrawishEndingsScaleTheEndGame) {
  const struct {
    const char* fen;
    int side;  // the side leading in the end game
    int scale;
  } cases[] = {
      {"8/5k2/2b5/4p3/1B2P3/8/5K2/8 w - - 0 1", WHITE, 32},              // opposite bishops
      {"8/5k2/8/4b3/8/4R3/5K2/8 w - - 0 1", WHITE, 16},                  // rook against bishop
      {"8/5k2/8/4r3/8/4Q3/5K2/8 w - - 0 1", WHITE, 8},                   // queen against rook, no pawns
      {"8/5k2/3b4/4p3/1B2P3/8/5K2/8 w - - 0 1", WHITE, 32},              // one pawn
      {"8/5k2/3b4/4p3/1B2P3/6P1/5K2/8 w - - 0 1", WHITE, 56},            // two
      {"8/5k2/3b4/4p3/1B2P3/5PP1/5K2/8 w - - 0 1", WHITE, SCALE_NORMAL},  // three and more
      {"8/5k2/3b4/4p3/1B2P3/5PP1/5K2/8 w - - 0 1", BLACK, 32},           // each side its own pawns
  };
  for (const auto& c : cases) EXPECT_EQ(Trace(c.fen).scale[c.side], c.scale) << c.fen;
}

TEST_F(TaperedTest, BareKingEndingsKeepTheirVerdicts) {
  EXPECT_EQ(Eval("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1"), 0);
  // Bishop and knight: the bare king in a corner of the bishop's colour (h1) scores better
  // for White than in the other corner (a1).
  EXPECT_GT(Eval("8/8/8/4N3/8/4K3/8/5B1k w - - 0 1"), Eval("8/8/8/4N3/8/4K3/8/k4B2 w - - 0 1"));
  EXPECT_TRUE(Trace("8/8/8/4N3/8/4K3/8/5B1k w - - 0 1").bare_king);
}

TEST_F(TaperedTest, CachesKeepTheScore) {
  const char* fen = kPositions[1];
  const int32_t first = Eval(fen);
  EXPECT_EQ(engine->state.stats.eval_cache_hits, 0);
  EXPECT_EQ(Eval(fen), first);
  EXPECT_EQ(engine->state.stats.eval_cache_hits, 1);
  // The cached pawn record carries the pawn terms computed afresh.
  PawnInfo fresh{};
  ComputeTaperedPawnInfo(&engine->pos, &fresh);
  const PawnInfo* cached = GetTaperedPawnInfo(&engine->pawn_cache, &engine->pos, &engine->state.stats);
  EXPECT_EQ(cached->tapered_score, fresh.tapered_score);
  EXPECT_EQ(engine->state.stats.pawn_cache_hits, 1);
  EvalCacheFree(&engine->eval_cache);
  PawnCacheFree(&engine->pawn_cache);
  EXPECT_EQ(Eval(fen), first);
}

// Switching engines clears the caches, so neither evaluation sees the other's scores.
TEST_F(TaperedTest, EngineSwitchKeepsEachEvaluationsScores) {
  const char* fen = kPositions[0];
  const int32_t tapered = Eval(fen);
  SelectEngine(engine, true);
  const int32_t reference = EvaluateDesigned(engine, -MATE, MATE);
  EXPECT_NE(reference, tapered);
  SelectEngine(engine, false);
  EXPECT_EQ(Eval(fen), tapered);
}

}  // namespace
