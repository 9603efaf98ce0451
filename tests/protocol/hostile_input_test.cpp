// Regression tests for faults that hostile or broken input exposed, each with the input that
// showed it, through the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// "go searchmoves" whose words name no legal move restricts nothing: a position full of legal
// moves must not get "No legal moves" and "bestmove (none)".
TEST(HostileInput, SearchmovesNamingNoLegalMoveSearchesEveryMove) {
  for (const char* go : {"go depth 2 searchmoves zzz e2e5 e1g1", "go depth 2 searchmoves"}) {
    SCOPED_TRACE(go);
    EngineProcess engine(ZARN_BINARY);
    engine.Send("position startpos");
    engine.Send(go);
    bool found = false;
    const std::vector<std::string> lines = engine.ReadUntil("bestmove", &found);
    ASSERT_TRUE(found);
    for (const std::string& line : lines) EXPECT_EQ(line.find("No legal moves"), std::string::npos) << line;
    EXPECT_NE(lines.back(), "bestmove (none)");
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
  }
}

}  // namespace
