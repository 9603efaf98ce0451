// The accumulators the evaluation keeps along a line must be what adding up the pieces gives,
// whatever the moves, takebacks, skipped evaluations and set-ups before them.
#include "eval/nnue_accumulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "support/chess960.h"
#include "support/init.h"
#include "support/legal_moves.h"
#include "support/random_network.h"

namespace {

class AccumulatorTest : public testing::Test {
 protected:
  void SetUp() override {
    InitEngineTablesOnce();
    saved_name_ = ActiveNetworkName();
    InstallNetwork(*RandomNetwork(35), "random");
    ClearAccumulators(stack_.get());
  }
  void TearDown() override {
    std::string error;
    ASSERT_TRUE(LoadNetwork("<default>", &error)) << error;
  }

  void Set(const std::string& fen) {
    int version = 0;
    SetStartPosition(pos_.get());
    ASSERT_EQ(ParseFen(pos_.get(), fen.c_str(), &version), 1) << fen;
  }

  // The stack's accumulator of the position against the one from scratch, both views.
  void ExpectUpToDate(const char* what) {
    Accumulator fresh;
    ComputeAccumulator(pos_.get(), ActiveNetwork(), &fresh);
    const Accumulator& kept = UpdateAccumulator(stack_.get(), pos_.get());
    ASSERT_EQ(std::memcmp(kept.values, fresh.values, sizeof fresh.values), 0)
        << what << " after " << pos_->halfmove_count << " moves";
    ++checked_;
  }

  std::unique_ptr<Position> pos_ = std::make_unique<Position>();
  std::unique_ptr<AccumulatorStack> stack_ = std::make_unique<AccumulatorStack>();
  std::string saved_name_;
  int checked_ = 0;
};

// Start positions rich in the moves that change more than two squares' worth of pieces.
const char* const kStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "r3k2r/1P6/8/3pP3/8/8/1p6/R3K2R w KQkq d6 0 1",
    "1n2k1n1/PPP4P/8/8/8/8/ppp4p/1N2K1N1 w - - 0 1",
    "4k3/2p1p3/8/1P1P4/5p1p/8/4P1P1/4K3 w - - 0 1",
    // Chess960: king and rooks where castling moves a piece onto another's start square, or
    // leaves the king where it stands.
    "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
    "rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1",
    "4rkr1/8/8/8/8/8/8/4RKR1 w GEge - 0 1",
    "2r3kr/8/8/8/8/8/8/2R3KR w HChc - 0 1",
};

struct Kinds {
  int castles[2][2] = {};  // [colour][wing]
  int en_passant = 0, null = 0, promotions[7] = {}, capture_promotions = 0;
};

// Random lines with takebacks from every start: moves of the rarer kinds are preferred when
// there are any, null moves are made now and then, and only some positions are evaluated, so
// that the update walks back over several moves, over takebacks and over stale entries.
TEST_F(AccumulatorTest, IncrementalSumsEqualSumsFromScratchAlongRandomLines) {
  std::mt19937_64 rng(3535);
  std::vector<std::string> starts(std::begin(kStarts), std::end(kStarts));
  for (int n : {0, 191, 518, 737, 959}) starts.push_back(Chess960StartFen(n));
  Kinds seen;
  for (const std::string& fen : starts) {
    SCOPED_TRACE(fen);
    for (int line = 0; line < 12; ++line) {
      Set(fen);
      for (int step = 0; step < 160; ++step) {
        const int roll = static_cast<int>(rng() % 100);
        if (pos_->halfmove_count > 0 && roll < 25) {
          UnsetMove(pos_.get());
        } else if (!pos_->in_check && roll < 31) {
          SetMove(pos_.get(), NULL_MOVE);
          ++seen.null;
        } else {
          const std::vector<Move> moves = LegalMoves(pos_.get());
          if (moves.empty() || HistoryRoom(pos_.get()) < 2) {
            if (pos_->halfmove_count == 0) break;
            UnsetMove(pos_.get());
            continue;
          }
          std::vector<Move> rare;
          for (Move m : moves)
            if (IsCastlingMove(m) || MovePromotion(m) || (MoveMoving(m) == PAWN && MoveTo(m) == pos_->ep_square))
              rare.push_back(m);
          const Move m = !rare.empty() && rng() % 2 ? rare[rng() % rare.size()] : moves[rng() % moves.size()];
          const int c = pos_->side_to_move;
          if (IsCastlingMove(m)) ++seen.castles[c][(m & (WHITE_OOO | BLACK_OOO)) ? 1 : 0];
          if (MoveMoving(m) == PAWN && MoveTo(m) == pos_->ep_square && !MovePromotion(m)) ++seen.en_passant;
          if (MovePromotion(m)) ++seen.promotions[MovePromotion(m)];
          if (MovePromotion(m) && MoveCaptured(m)) ++seen.capture_promotions;
          SetMove(pos_.get(), m);
        }
        if (rng() % 100 < 45) ExpectUpToDate("a random line");
        if (HasFatalFailure()) return;
      }
    }
  }
  // The lines reached every kind of move the update must handle.
  for (int c = 0; c < 2; ++c)
    for (int w = 0; w < 2; ++w) EXPECT_GT(seen.castles[c][w], 0) << "castling " << c << " " << w;
  EXPECT_GT(seen.en_passant, 0);
  EXPECT_GT(seen.null, 0);
  for (int q = KNIGHT; q <= QUEEN; ++q) EXPECT_GT(seen.promotions[q], 0) << "promotion to " << q;
  EXPECT_GT(seen.capture_promotions, 0);
  EXPECT_GT(checked_, 10000);
}

// Every position along a game longer than the ring, evaluated at each move and again after the
// whole game is taken back step by step.
TEST_F(AccumulatorTest, LongGamesWrapTheRingAndTakeBackToTheStart) {
  std::mt19937_64 rng(77);
  Set(kStarts[0]);
  int played = 0;
  while (played < 3 * ACCUMULATOR_STACK_SIZE) {
    const std::vector<Move> moves = LegalMoves(pos_.get());
    if (moves.empty() || pos_->hm_clock > 90) break;
    SetMove(pos_.get(), moves[rng() % moves.size()]);
    ++played;
    ExpectUpToDate("forward");
  }
  EXPECT_GT(played, ACCUMULATOR_STACK_SIZE);
  while (pos_->halfmove_count > 0) {
    UnsetMove(pos_.get());
    ExpectUpToDate("taken back");
  }
}

// A new position at the same move count, a copied position, and another network: the entries
// of the old ones must not be taken for the new.
TEST_F(AccumulatorTest, NewPositionsAndNetworksMissTheOldEntries) {
  Set(kStarts[1]);
  ExpectUpToDate("first position");
  Set(kStarts[2]);  // also move count 0
  ExpectUpToDate("another position at the same index");
  const std::vector<Move> moves = LegalMoves(pos_.get());
  SetMove(pos_.get(), moves.front());
  ExpectUpToDate("after a move");
  InstallNetwork(*RandomNetwork(36), "another random");
  ExpectUpToDate("with another network");
  UnsetMove(pos_.get());
  ExpectUpToDate("taken back under the other network");

  // A helper's copy: the same history, its own stack, evaluated deep in the line first.
  auto copy = std::make_unique<Position>(*pos_);
  auto other = std::make_unique<AccumulatorStack>();
  ClearAccumulators(other.get());
  SetMove(copy.get(), moves.back());
  Accumulator fresh;
  ComputeAccumulator(copy.get(), ActiveNetwork(), &fresh);
  EXPECT_EQ(std::memcmp(UpdateAccumulator(other.get(), copy.get()).values, fresh.values, sizeof fresh.values), 0);
}

}  // namespace
