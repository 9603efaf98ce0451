#include "search/strength.h"

#include <gtest/gtest.h>

#include <set>

#include "search/search_support.h"

using search_test::EngineAt;
using search_test::FindMove;

namespace {

// How often each candidate is drawn when every draw from 0 to total - 1 comes once.
std::vector<int> Counts(const std::vector<StrengthCandidate>& c, int32_t margin, int draws) {
  std::vector<int> counts(c.size(), 0);
  for (int d = 0; d < draws; ++d) ++counts[ChooseCandidate(c.data(), static_cast<int>(c.size()), margin, d)];
  return counts;
}

}  // namespace

TEST(Strength, ChoiceStaysWithinTheMarginAndFavoursBetterMoves) {
  // Scores 50, 30, 40 (unsorted past the first, as equal depths may leave them), -250: the
  // last is 300 below the best, beyond any margin, like a move that drops a piece.
  const std::vector<StrengthCandidate> c = {{1, 0, 50}, {2, 0, 30}, {3, 0, 40}, {4, 0, -250}};
  // Margin 100: weights 101, 81, 91, 0.
  const std::vector<int> counts = Counts(c, 100, 273);
  EXPECT_EQ(counts, (std::vector<int>{101, 81, 91, 0}));
  // No margin, or a single line: always the best.
  EXPECT_EQ(Counts(c, 0, 50), (std::vector<int>{50, 0, 0, 0}));
  EXPECT_EQ(ChooseCandidate(c.data(), 1, 100, 12345), 0);
  // A margin that reaches the bad move still gives it the least weight.
  const std::vector<int> wide = Counts(c, 300, 1000);
  EXPECT_GT(wide[0], wide[1]);
  EXPECT_LT(wide[3], wide[1]);
}

TEST(Strength, LevelsGrowWithTheRatingAndClampAtTheEnds) {
  StrengthLevel last = StrengthForElo(STRENGTH_ELO_MIN);
  EXPECT_EQ(StrengthForElo(STRENGTH_ELO_MIN - 500).nodes, last.nodes);
  for (int32_t elo = STRENGTH_ELO_MIN + 10; elo <= STRENGTH_ELO_MAX; elo += 10) {
    SCOPED_TRACE(elo);
    const StrengthLevel level = StrengthForElo(elo);
    EXPECT_GE(level.nodes, last.nodes);
    EXPECT_LE(level.lines, last.lines);
    EXPECT_LE(level.margin, last.margin);
    EXPECT_GE(level.lines, 1);
    EXPECT_LE(level.lines, PV_LINES);
    // Never so wide that the choice could give up a minor piece that the search sees.
    EXPECT_LT(level.margin, 300);
    last = level;
  }
  EXPECT_GT(last.nodes, StrengthForElo(STRENGTH_ELO_MIN).nodes);
  EXPECT_EQ(StrengthForElo(STRENGTH_ELO_MAX + 500).nodes, last.nodes);
}

// One search at the lowest rating from fen; null when Think refused.
static Engine* ThinkWeakest(const char* fen) {
  Engine* engine = EngineAt(fen);
  engine->strength.limit = 1;
  engine->strength.elo = STRENGTH_ELO_MIN;
  engine->stopped = 0;
  return Think(engine) == 1 ? engine : nullptr;
}

// Through Think: the weakened search obeys its node limit, hands MultiPV back, varies its
// move where moves are close and never passes up a free queen.
TEST(Strength, WeakenedSearchVariesButKeepsMaterial) {
  std::set<Move> played;
  for (int run = 0; run < 12; ++run) {
    Engine* engine = ThinkWeakest("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_NE(engine, nullptr);
    EXPECT_LE(engine->state.stats.nodes, StrengthForElo(STRENGTH_ELO_MIN).nodes + 1);
    EXPECT_EQ(engine->multi_pv, 1);
    played.insert(engine->best_move);
  }
  EXPECT_GE(played.size(), 2u);

  // Rxd5 takes an undefended queen; every other move is far outside the margin.
  for (int run = 0; run < 12; ++run) {
    Engine* engine = ThinkWeakest("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->best_move, FindMove(&engine->pos, "d2d5"));
  }
}
