// The bench through both of its programs: `zarn bench` as testing frameworks start it, and
// tools/bench. The reference engine is the engine as designed: its node count never changes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct CommandRun {
  std::vector<std::string> lines;
  int status = -1;
};

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen((command + " </dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    run.lines.push_back(text);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// "N nodes M nps", the last line that frameworks read; returns N, or -1.
long long NodeCount(const CommandRun& run) {
  static const std::regex last_line("([0-9]+) nodes [0-9]+ nps");
  std::smatch m;
  if (run.lines.empty() || !std::regex_match(run.lines.back(), m, last_line)) return -1;
  return std::stoll(m[1]);
}

TEST(Bench, EngineCommandGivesTheSameNodeCountOnEveryRun) {
  const CommandRun first = RunCommand(std::string(ZARN_BINARY) + " bench");
  const CommandRun second = RunCommand(std::string(ZARN_BINARY) + " bench");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  ASSERT_GT(NodeCount(first), 0) << (first.lines.empty() ? "" : first.lines.back());
  EXPECT_EQ(NodeCount(first), NodeCount(second));
  // The shared code path: the tool counts the same nodes.
  EXPECT_EQ(NodeCount(RunCommand(std::string(ZARN_TOOLS_DIR) + "/bench")), NodeCount(first));
}

TEST(Bench, ReferenceEngineKeepsTheDesignedNodeCount) {
  for (const std::string& command : {std::string(ZARN_BINARY) + " bench --reference",
                                    std::string(ZARN_TOOLS_DIR) + "/bench --reference"}) {
    SCOPED_TRACE(command);
    const CommandRun run = RunCommand(command);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(NodeCount(run), 11799409);
  }
}

TEST(Bench, UnknownArgumentIsAUsageError) {
  const CommandRun run = RunCommand(std::string(ZARN_BINARY) + " bench --fast 2>/dev/null");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.lines.empty());
}

// tools/bench times thread counts over a file of positions: a data file's "FEN;result" lines,
// comments and blank lines read, a refused FEN or a file without positions an error.
TEST(Bench, ThreadComparisonReadsAFileOfPositions) {
  struct Case {
    const char* name;
    const char* text;
    int status;
  };
  const Case cases[] = {
      {"good", "# a comment\n\n8/8/4k3/8/2R5/4K3/4P3/r7 w - - 0 1;0.5\n4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n", 0},
      {"bad-fen", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n4k3/8/8/8/8/8/4P3/4K3P w - - 0 1\n", 1},
      {"empty", "# nothing\n\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = testing::TempDir() + "zarn-bench-" + c.name + ".txt";
    std::ofstream(path) << c.text;
    const CommandRun run =
        RunCommand(std::string(ZARN_TOOLS_DIR) + "/bench --threads 1,2 --rounds 1 --fens " + path + " --depth 4 2>/dev/null");
    EXPECT_EQ(run.status, c.status);
    const bool compared = !run.lines.empty() && run.lines.back().rfind("threads   2:", 0) == 0;
    EXPECT_EQ(compared, c.status == 0) << (run.lines.empty() ? "" : run.lines.back());
    std::remove(path.c_str());
  }
}

}  // namespace
