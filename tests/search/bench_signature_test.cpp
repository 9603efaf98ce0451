// The reference profile is the engine as designed: its bench node count never changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string LastLine(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string last;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) last = line;
  pclose(pipe);
  return last;
}

TEST(BenchSignature, ReferenceProfileKeepsTheDesignedNodeCount) {
  const std::string last = LastLine(std::string(ZARN_TOOLS_DIR) + "/bench --reference");
  EXPECT_EQ(last.rfind("bench: 11799409 nodes ", 0), 0u) << last;
}

}  // namespace
