// Every table against one step of play: for random positions of each of the tables in
// ../shared/syzygy, the WDL value must be the best value of the moves (captures resolved
// into smaller tables, mates and stalemates by the rules), the DTZ must agree with the WDL and
// with the DTZ of the best moves, and symmetric twins must read the same. A wrong index
// encoding, symmetry, sub-table choice or DTZ map shows as disagreement here.
#include <gtest/gtest.h>

#include "tablebase/tablebase_support.h"

namespace {

constexpr int POSITIONS_PER_TABLE = 1000;
constexpr int TWINS_PER_TABLE = 200;

class EveryTable : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    REQUIRE_SHARED_TABLES();
    std::string why;
    ASSERT_TRUE(ParseTableName(GetParam(), &material_, &why)) << why;
  }
  Material material_{};
  std::unique_ptr<Position> pos_ = std::make_unique<Position>();
};

TEST_P(EveryTable, WdlIsTheBestValueOfTheMoves) {
  std::mt19937_64 rng(std::hash<std::string>{}(GetParam()));
  int counts[5] = {};
  for (int i = 0; i < POSITIONS_PER_TABLE; ++i) {
    // Both orientations: the table's first side as white, and as black.
    const Material m = i % 2 ? FlippedMaterial(material_) : material_;
    const Placement p = RandomPlacement(m, rng, pos_.get());
    int wdl = 0, expected = 0;
    ASSERT_TRUE(ProbeWdl(pos_.get(), &wdl)) << PlacementFen(p);
    ASSERT_TRUE(ValueFromMoves(pos_.get(), &expected)) << PlacementFen(p);
    ASSERT_EQ(wdl, expected) << PlacementFen(p);
    ++counts[wdl + 2];
  }
  RecordProperty("losses", counts[0]);
  RecordProperty("draws", counts[2]);
  RecordProperty("wins", counts[4]);
}

TEST_P(EveryTable, DtzAgreesWithWdlAndWithOneStepOfPlay) {
  std::mt19937_64 rng(std::hash<std::string>{}(GetParam()) ^ 0xD72);
  int exact = 0, decisive = 0;
  for (int i = 0; i < POSITIONS_PER_TABLE; ++i) {
    const Material m = i % 2 ? FlippedMaterial(material_) : material_;
    const Placement p = RandomPlacement(m, rng, pos_.get());
    int wdl = 0, dtz = 0;
    ASSERT_TRUE(ProbeWdl(pos_.get(), &wdl)) << PlacementFen(p);
    ASSERT_TRUE(ProbeDtz(pos_.get(), &dtz)) << PlacementFen(p);
    // The sign is the WDL's; a cursed win or blessed loss is over 100 plies from zeroing.
    if (wdl == 0) {
      ASSERT_EQ(dtz, 0) << PlacementFen(p);
      continue;
    }
    ASSERT_EQ(dtz > 0, wdl > 0) << PlacementFen(p) << " dtz " << dtz;
    ASSERT_EQ(std::abs(dtz) > 100, std::abs(wdl) == 1) << PlacementFen(p) << " dtz " << dtz;
    int expected = 0;
    ASSERT_TRUE(DtzFromMoves(pos_.get(), wdl, &expected)) << PlacementFen(p) << " dtz " << dtz;
    // Files that count in moves may be one ply out.
    ASSERT_LE(std::abs(dtz - expected), 1) << PlacementFen(p) << " dtz " << dtz << " by play " << expected;
    ++decisive;
    exact += dtz == expected;
  }
  RecordProperty("decisive", decisive);
  RecordProperty("exact", exact);
}

TEST_P(EveryTable, SymmetricTwinsReadTheSame) {
  std::mt19937_64 rng(std::hash<std::string>{}(GetParam()) ^ 0x5E7);
  const bool pawns = material_.Pawns(WHITE) + material_.Pawns(BLACK) > 0;
  for (int i = 0; i < TWINS_PER_TABLE; ++i) {
    const Placement p = RandomPlacement(material_, rng, pos_.get());
    int wdl = 0, dtz = 0;
    ASSERT_TRUE(ProbeWdl(pos_.get(), &wdl));
    ASSERT_TRUE(ProbeDtz(pos_.get(), &dtz));
    for (Twin twin : {Twin::FILES, Twin::RANKS, Twin::TRANSPOSE, Twin::COLOURS}) {
      if (pawns && (twin == Twin::RANKS || twin == Twin::TRANSPOSE)) continue;
      const Placement t = TwinOf(p, twin);
      ASSERT_TRUE(SetPlacement(pos_.get(), t)) << PlacementFen(t);
      int twin_wdl = 0, twin_dtz = 0;
      ASSERT_TRUE(ProbeWdl(pos_.get(), &twin_wdl));
      ASSERT_TRUE(ProbeDtz(pos_.get(), &twin_dtz));
      EXPECT_EQ(twin_wdl, wdl) << PlacementFen(p) << " against " << PlacementFen(t);
      EXPECT_EQ(twin_dtz, dtz) << PlacementFen(p) << " against " << PlacementFen(t);
    }
  }
}

std::vector<std::string> TableNamesOrPlaceholder() {
  std::vector<std::string> names = SharedTableNames();
  if (names.empty()) names.push_back("KQvK");  // runs once and skips
  return names;
}

INSTANTIATE_TEST_SUITE_P(Tablebase, EveryTable, ::testing::ValuesIn(TableNamesOrPlaceholder()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
