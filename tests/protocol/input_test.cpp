#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/frontend.h"
#include "protocol/input.h"

namespace {

// A descriptor that yields exactly the given bytes and then the end of input. A file
// rather than a pipe, so inputs larger than a pipe's buffer need no writer thread.
class InputFile {
 public:
  explicit InputFile(const std::string& bytes) : file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
    lseek(fileno(file_), 0, SEEK_SET);
  }
  ~InputFile() { std::fclose(file_); }
  int fd() const { return fileno(file_); }

 private:
  FILE* file_;
};

// Every line that ReadLineFrom hands out until the end of input.
std::vector<std::string> ReadAll(const std::string& bytes, int capacity) {
  InputFile input(bytes);
  std::vector<char> buffer(static_cast<size_t>(capacity) + 8, '#');
  std::vector<std::string> lines;
  while (ReadLineFrom(input.fd(), buffer.data(), capacity)) {
    lines.emplace_back(buffer.data());
    EXPECT_EQ(buffer[static_cast<size_t>(capacity)], '#') << "wrote past the buffer";
    if (lines.size() > 100) break;
  }
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  int capacity;
  std::vector<std::string> lines;
};

TEST(ReadInputLine, LinesAsRead) {
  const std::string fits(15, 'a');  // capacity 16: 15 characters and the terminator
  const std::string too_long(16, 'b');
  const std::vector<LineCase> cases = {
      {"two lines", "isready\nquit\n", 64, {"isready", "quit"}},
      {"last line without a line end keeps every character", "isready\nquit", 64, {"isready", "quit"}},
      {"one carriage return before the line end goes with it", "isready\r\nquit\r\r\n", 64, {"isready", "quit\r"}},
      {"and before the end of input", "isready\r", 64, {"isready"}},
      {"a carriage return inside a line stays", "a\rb \r c\n", 64, {"a\rb \r c"}},
      {"a line that just fits before its carriage return", fits + "\r\nnext\n", 16, {fits, "next"}},
      {"a carriage return past a full line and more is too long", fits + "\rx\nnext\n", 16, {"", "next"}},
      {"empty lines", "\n\nx\n", 64, {"", "", "x"}},
      {"nothing at all", "", 64, {}},
      {"a line that just fits", fits + "\nnext\n", 16, {fits, "next"}},
      {"a line one too long is dropped whole", too_long + "\nnext\n", 16, {"", "next"}},
      {"a long last line without a line end is dropped", "go\n" + too_long, 16, {"go", ""}},
      {"tabs and blanks are kept", " \tgo  depth\t5 \n", 64, {" \tgo  depth\t5 "}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(c.bytes, c.capacity), c.lines);
  }
}

// A GUI sends the whole game on one line; the engine's buffer holds INPUT_LINE_SIZE
// characters, and a longer line must not be split into commands.
TEST(ReadInputLine, EngineBufferHoldsFullLinesAndDropsLongerOnes) {
  const std::string full(INPUT_LINE_SIZE, 'm');
  const std::string tail = " quit";
  const std::string longer = std::string(100000 - tail.size(), 'x') + tail;
  const int capacity = static_cast<int>(sizeof(FrontEnd::input_line));
  const std::vector<std::string> lines = ReadAll(full + "\n" + longer + "\nisready\n", capacity);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], full);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "isready");
}

TEST(InputWaiting, SeesWaitingLinesAndTheEndOfInput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(InputWaitingOn(fds[0]), 0);
  ASSERT_EQ(write(fds[1], "stop\nisready\n", 13), 13);
  EXPECT_EQ(InputWaitingOn(fds[0]), 1);
  char buffer[32];
  ASSERT_EQ(ReadLineFrom(fds[0], buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "stop");
  // The second line must still be visible to select(): nothing was read ahead.
  EXPECT_EQ(InputWaitingOn(fds[0]), 1);
  ASSERT_EQ(ReadLineFrom(fds[0], buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "isready");
  EXPECT_EQ(InputWaitingOn(fds[0]), 0);
  close(fds[1]);
  EXPECT_EQ(InputWaitingOn(fds[0]), 1);  // the end of input is readable, and reads as no line
  EXPECT_EQ(ReadLineFrom(fds[0], buffer, sizeof buffer), 0);
  close(fds[0]);
}

}  // namespace
