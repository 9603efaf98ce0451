// The Syzygy options through the real binaries: the report on setting the path (tables found,
// largest piece count, every folder or file skipped), no change of the tables during a search,
// and searches that show the tables' score and their hits only while tables are in use.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// ZARN_TB_DIR must reach the compiler as a string literal. Holding it as a std::string lets the
// tests join commands and paths with +.
const std::string TB_DIR = ZARN_TB_DIR;
// White king d3 and pawn d2 against the king on d6, White to move. With three pieces the root
// itself is already covered by the 3-piece tables.
constexpr const char* KPK_WON = "8/8/3k4/8/8/3K4/3P4/8 w - - 0 1";

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The number after word in line, or -1.
long long NumberAfter(const std::string& line, const std::string& word) {
  // Words are matched whole, split at white space: in "info score cp 29000 tbhits 12" the word
  // "cp" gives 29000, while "tb" matches nothing and gives -1.
  std::istringstream in(line);
  for (std::string w; in >> w;)
    if (w == word) {
      // The -1 stands when word is the last one in the line; a following word that is no number
      // makes the extraction store 0 instead.
      long long n = -1;
      in >> n;
      return n;
    }
  return -1;
}

// The range is half open: 28000 and 29935 pass, 29936 does not. The -1 that NumberAfter returns
// for a missing word falls outside.
bool InBand(long long score) { return score >= 28000 && score < 29936; }

// The shared 3- and 4-piece tables beside the project (see the tablebase tests).
bool HaveTables() { return access((TB_DIR + "/KQvK.rtbw").c_str(), R_OK) == 0; }

// A folder with one file named as a table that is none.
std::string FolderWithJunkTable() {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::string dir = testing::TempDir() + "zarn-tb-junk-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the path is handed to an engine.
  std::ofstream(dir + "/KQvK.rtbw") << "not a table";
  return dir;
}

// Each test gets a fresh fixture object and so its own engine process: options set in one test
// never reach the next. SetUp reads the announcement first, so later reads begin after uciok.
class SyzygyUci : public testing::Test {
 protected:
  void SetUp() override {
    bool found = false;
    announcement_ = engine_.ReadUntil("uciok", &found);
    ASSERT_TRUE(found);
    // A skip in SetUp keeps the test body from running, so the whole fixture is skipped without
    // tables, including the check of the announced options.
    if (!HaveTables()) GTEST_SKIP() << "no Syzygy tables at " << TB_DIR;
  }

  // The lines a command prints before isready is answered.
  std::vector<std::string> Lines(const std::string& command) {
    // The isready works as a fence: whatever is printed before readyok belongs to the command. The
    // readyok line is dropped only if it came, so a failed read keeps its real last line. A silent
    // command gives an empty vector.
    engine_.Send(command);
    engine_.Send("isready");
    bool found = false;
    std::vector<std::string> lines = engine_.ReadUntil("readyok", &found);
    EXPECT_TRUE(found);
    if (found) lines.pop_back();
    return lines;
  }

  // Unlike Lines, this leaves the closing bestmove line in the result; the callers look only for
  // tbhits and score words.
  std::vector<std::string> Search(const std::string& fen, int depth) {
    engine_.Send("position fen " + fen);
    engine_.Send("go depth " + std::to_string(depth));
    bool found = false;
    std::vector<std::string> lines = engine_.ReadUntil("bestmove", &found, 30000);
    EXPECT_TRUE(found);
    return lines;
  }

  std::vector<std::string> announcement_;
  EngineProcess engine_{ZARN_BINARY};
};

TEST_F(SyzygyUci, OptionsAreAnnouncedAndThePathIsReported) {
  // The lines are compared whole, so a change of a default or a bound in the engine must be made
  // here too.
  for (const char* option : {"option name SyzygyPath type string default <empty>",
                             "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
                             "option name Syzygy50MoveRule type check default true",
                             "option name SyzygyProbeLimit type spin default 7 min 0 max 7"})
    EXPECT_NE(std::find(announcement_.begin(), announcement_.end(), option), announcement_.end()) << option;

  // A single line means that nothing was skipped. The 35 are the 5 three-piece and 30 four-piece
  // tables, so a folder with larger ones fails here.
  std::vector<std::string> lines = Lines("setoption name SyzygyPath value " + TB_DIR);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], "info string SyzygyPath: 35 tables found")) << lines[0];
  EXPECT_TRUE(Contains(lines[0], "largest 4 pieces")) << lines[0];

  // An unreadable folder and a damaged file are reported and skipped; the rest is read.
  const std::string junk = FolderWithJunkTable();
  // The skipped entries are reported in path order after the summary. The junk KQvK comes before
  // the real one, yet the count stays 35: a refused file must not hide a good one of the same name
  // further on.
  lines = Lines("setoption name SyzygyPath value /nonexistent/zarn-tb:" + junk + ":" + TB_DIR);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(Contains(lines[0], "35 tables found")) << lines[0];
  EXPECT_TRUE(StartsWith(lines[1], "info string SyzygyPath: /nonexistent/zarn-tb: cannot read")) << lines[1];
  EXPECT_TRUE(StartsWith(lines[2], "info string SyzygyPath: " + junk + "/KQvK.rtbw: refused")) << lines[2];

  lines = Lines("setoption name SyzygyPath value <empty>");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "info string SyzygyPath: no tables in use");
  // The file has to go first, since rmdir removes only an empty folder.
  std::remove((junk + "/KQvK.rtbw").c_str());
  rmdir(junk.c_str());
}

TEST_F(SyzygyUci, ASearchShowsTheTablesScoreAndHitsOnlyWithTables) {
  // Without tables the lines carry no tbhits.
  for (const std::string& line : Search(KPK_WON, 10)) EXPECT_FALSE(Contains(line, "tbhits")) << line;

  Lines("setoption name SyzygyPath value " + TB_DIR);
  for (int threads : {1, 2}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    Lines("setoption name Threads value " + std::to_string(threads));
    // Without a new game the run with two threads could live on what the run with one thread left
    // in the hash table.
    Lines("ucinewgame");
    const std::vector<std::string> lines = Search(KPK_WON, 10);
    // Every score line overwrites both values, so the last one counts. The starting values fail
    // both checks if no score line comes at all.
    long long last_hits = -1, last_score = 0;
    for (const std::string& line : lines) {
      if (!StartsWith(line, "info score")) continue;
      last_score = NumberAfter(line, "cp");
      last_hits = NumberAfter(line, "tbhits");
    }
    EXPECT_TRUE(InBand(last_score)) << last_score;
    EXPECT_GT(last_hits, 0);
  }

  // SyzygyProbeLimit 0: the tables are not used.
  Lines("setoption name SyzygyProbeLimit value 0");
  // The path is still set here. Clearing the stored results keeps scores found with the tables
  // from showing up again in this search.
  Lines("ucinewgame");
  for (const std::string& line : Search(KPK_WON, 10)) {
    EXPECT_FALSE(Contains(line, "tbhits")) << line;
    if (StartsWith(line, "info score")) {
      EXPECT_FALSE(InBand(NumberAfter(line, "cp"))) << line;
    }
  }
}

TEST_F(SyzygyUci, ThePathIsNotChangedDuringASearch) {
  Lines("setoption name SyzygyPath value " + TB_DIR);
  // Sent directly because Search waits for a bestmove, which an infinite search gives only after
  // stop.
  engine_.Send("position fen " + std::string(KPK_WON));
  engine_.Send("go infinite");
  engine_.Send("setoption name SyzygyPath value <empty>");
  engine_.Send("stop");
  bool found = false;
  for (const std::string& line : engine_.ReadUntil("bestmove", &found)) EXPECT_FALSE(Contains(line, "SyzygyPath")) << line;
  EXPECT_TRUE(found);
  bool hits = false;
  // The silence above could also hide a change made without a report; hits in a second search show
  // that the tables are still in use.
  for (const std::string& line : Search(KPK_WON, 6)) hits = hits || NumberAfter(line, "tbhits") > 0;
  EXPECT_TRUE(hits) << "the tables went during the search";
}

#ifdef ZARN_XBOARD_BINARY
TEST(SyzygyXBoard, EgtpathAndOptionsSetTheTablesAndTheScoreShows) {
  if (!HaveTables()) GTEST_SKIP() << "no Syzygy tables at " << TB_DIR;
  EngineProcess engine(ZARN_XBOARD_BINARY);
  engine.Send("xboard");
  engine.Send("protover 2");
  bool found = false;
  const std::vector<std::string> features = engine.ReadUntil("feature done=1", &found);
  ASSERT_TRUE(found);
  for (const char* feature :
       {"feature egt=\"syzygy\"", "feature option=\"SyzygyPath -path <empty>\"",
        "feature option=\"SyzygyProbeDepth -spin 1 1 100\"", "feature option=\"Syzygy50MoveRule -check 1\"",
        "feature option=\"SyzygyProbeLimit -spin 7 0 7\""})
    EXPECT_NE(std::find(features.begin(), features.end(), feature), features.end()) << feature;

  // The counterpart of Lines for this protocol: "ping N" is answered by "pong N" after the command
  // is done. A new number for each call ties the answer to its own command.
  const auto lines_of = [&](const std::string& command, int ping) {
    engine.Send(command);
    engine.Send("ping " + std::to_string(ping));
    bool pong = false;
    std::vector<std::string> lines = engine.ReadUntil("pong " + std::to_string(ping), &pong);
    EXPECT_TRUE(pong);
    if (pong) lines.pop_back();
    return lines;
  };
  std::vector<std::string> lines = lines_of("option SyzygyPath=" + TB_DIR, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], "# SyzygyPath: 35 tables found")) << lines[0];
  EXPECT_TRUE(Contains(lines[0], "largest 4 pieces")) << lines[0];
  // A new path replaces the old one instead of adding to it: the 35 tables set before are gone
  // until the next command names their folder again.
  lines = lines_of("egtpath syzygy /nonexistent/zarn-tb", 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "# SyzygyPath: no tables found in /nonexistent/zarn-tb");
  lines = lines_of("egtpath syzygy " + TB_DIR, 3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Contains(lines[0], "35 tables found")) << lines[0];
  EXPECT_TRUE(lines_of("egtpath gaviota /nonexistent", 4).empty());

  engine.Send("new");
  // In force mode the engine does not move by itself, so the search starts only at "go", after the
  // board, the output and the depth are set.
  engine.Send("force");
  engine.Send(std::string("setboard ") + KPK_WON);
  engine.Send("post");
  engine.Send("sd 8");
  engine.Send("go");
  const std::vector<std::string> search = engine.ReadUntil("move ", &found, 30000);
  ASSERT_TRUE(found);
  long long score = 0;
  for (const std::string& line : search) {
    std::istringstream in(line);
    long long depth = 0, s = 0;
    // A thinking line begins with depth and score. Lines whose first two words are not numbers,
    // such as the closing move, are passed over, and the last score read is kept.
    if (in >> depth >> s) score = s;
  }
  EXPECT_TRUE(InBand(score)) << score;
  engine.Send("quit");
  EXPECT_EQ(engine.Wait(), 0);
}
#endif

}  // namespace
