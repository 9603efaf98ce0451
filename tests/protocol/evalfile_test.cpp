// The EvalFile option through the real binaries: a file that is no network is refused with a
// message, the engine keeps its network and searches on; a good file changes the evaluation
// and <default> brings the built-in network back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/nnue_net.h"
#include "support/engine_process.h"
#include "support/random_network.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::string TempFile(const char* name, const std::vector<uint8_t>& bytes) {
  const std::string path = testing::TempDir() + std::to_string(getpid()) + " " + name;  // a blank in the path
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

class EvalFileUci : public testing::Test {
 protected:
  void SetUp() override {
    bool found = false;
    engine_.ReadUntil("uciok", &found);
    ASSERT_TRUE(found);
  }

  // The lines a setoption prints before isready is answered.
  std::vector<std::string> SetEvalFile(const std::string& value) {
    engine_.Send("setoption name EvalFile value " + value);
    engine_.Send("isready");
    bool found = false;
    std::vector<std::string> lines = engine_.ReadUntil("readyok", &found);
    EXPECT_TRUE(found);
    if (found) lines.pop_back();
    return lines;
  }

  // The score line of a one-ply search of a quiet middle game, and that it ends with a move.
  std::string DepthOneScore() {
    engine_.Send("position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    engine_.Send("go depth 1");
    bool found = false;
    const std::vector<std::string> lines = engine_.ReadUntil("bestmove", &found);
    EXPECT_TRUE(found) << "no bestmove";
    for (const std::string& line : lines)
      if (StartsWith(line, "info score")) return line.substr(0, line.find(" depth"));
    return "";
  }

  EngineProcess engine_{ZARN_BINARY};
};

TEST_F(EvalFileUci, BadFilesAreRefusedAndTheNetworkStays) {
  const std::string before = DepthOneScore();
  ASSERT_FALSE(before.empty());
  std::vector<uint8_t> good = SerializeNetwork(*RandomNetwork(5));
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 1000);
  std::vector<uint8_t> damaged = good;
  damaged[5000] ^= 4;
  const std::string missing = testing::TempDir() + "no-such-directory/x.nnue";
  const std::string short_file = TempFile("short.nnue", truncated);
  const std::string damaged_file = TempFile("damaged.nnue", damaged);
  for (const std::string& path : {missing, short_file, damaged_file}) {
    SCOPED_TRACE(path);
    const std::vector<std::string> lines = SetEvalFile(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "info string EvalFile: error: ")) << lines[0];
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::string("stays ") + EmbeddedNetworkName()), std::string::npos) << lines[0];
    EXPECT_EQ(DepthOneScore(), before);
  }

  // A good one, then the built-in one back.
  const std::string good_file = TempFile("good.nnue", good);
  EXPECT_EQ(SetEvalFile(good_file), std::vector<std::string>{"info string EvalFile: loaded " + good_file});
  // Another network is another evaluation: the score changes.
  EXPECT_NE(DepthOneScore(), before);
  EXPECT_EQ(SetEvalFile("<default>"), std::vector<std::string>{std::string("info string EvalFile: loaded ") + EmbeddedNetworkName()});
  EXPECT_EQ(DepthOneScore(), before);
  for (const std::string& path : {short_file, damaged_file, good_file}) std::remove(path.c_str());
  engine_.Send("quit");
  EXPECT_EQ(engine_.Wait(), 0);
}

TEST(EvalFileXBoard, BadFileIsReportedAndTheEngineStillPlays) {
  EngineProcess engine(ZARN_XBOARD_BINARY);
  engine.Send("xboard");
  engine.Send("protover 2");
  bool found = false;
  engine.ReadUntil("feature done=1", &found);
  ASSERT_TRUE(found);
  engine.Send("option EvalFile=" + testing::TempDir() + "no such file.nnue");
  engine.Send("ping 1");
  const std::vector<std::string> lines = engine.ReadUntil("pong 1", &found);
  ASSERT_TRUE(found);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[0], "tellusererror EvalFile: cannot open ")) << lines[0];
  EXPECT_NE(lines[0].find("no such file.nnue"), std::string::npos) << lines[0];
  engine.Send("new");
  engine.Send("sd 3");
  engine.Send("go");
  engine.ReadUntil("move ", &found);
  EXPECT_TRUE(found) << "no move after the refused file";
  engine.Send("quit");
  EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
