// Files the loader must refuse with a message, and damage it cannot see in a header, which
// probing must survive. Each case writes a damaged copy of a shared table to a fresh folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "tablebase/tablebase_support.h"

namespace {

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DamagedTables : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SHARED_TABLES();
    char templ[] = "/tmp/zarn-tb-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    for (const std::string& f : written_) std::remove((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
    TablebaseInit(SharedTableDir());  // leave the shared tables for the next test
  }
  void Write(const std::string& name, const std::vector<char>& bytes) {
    WriteFile(dir_ + "/" + name, bytes);
    written_.push_back(name);
  }
  // The loader's verdict on the folder: the one message, or "" when the file was taken.
  std::string Verdict(int* tables) {
    const TablebaseInfo info = TablebaseInit(dir_);
    *tables = info.tables + info.dtz_files;
    return info.messages.empty() ? "" : info.messages.front();
  }
  std::string dir_;
  std::vector<std::string> written_;
};

std::vector<char> Shared(const std::string& name) { return ReadFile(SharedTableDir() + "/" + name); }

TEST_F(DamagedTables, RefusedWithAMessage) {
  struct Case {
    const char* what;
    const char* source;
    const char* name;  // as written
    std::function<void(std::vector<char>&)> damage;
    const char* expect;  // in the message
  };
  const Case cases[] = {
      {"truncated in the blocks", "KRvK.rtbw", "KRvK.rtbw", [](auto& b) { b.resize(b.size() * 2 / 3); }, "truncated"},
      {"truncated in the header", "KQvKR.rtbz", "KQvKR.rtbz", [](auto& b) { b.resize(40); }, "truncated"},
      {"the checksum cut", "KPvK.rtbw", "KPvK.rtbw", [](auto& b) { b.resize(b.size() - 8); }, "truncated"},
      {"the checksum gone", "KPvK.rtbw", "KPvK.rtbw", [](auto& b) { b.resize(b.size() - 16); }, ""},
      {"grown", "KPvK.rtbw", "KPvK.rtbw", [](auto& b) { b.resize(b.size() + 64); }, "grown"},
      {"bad magic", "KQvK.rtbw", "KQvK.rtbw", [](auto& b) { b[0] ^= 0x55; }, "magic"},
      {"empty", "KQvK.rtbw", "KQvK.rtbw", [](auto& b) { b.clear(); }, "truncated"},
      {"DTZ under a WDL name", "KQvK.rtbz", "KQvK.rtbw", [](auto&) {}, "other kind"},
      {"another table's content", "KRvK.rtbw", "KQvK.rtbw", [](auto&) {}, "not those of its name"},
      {"a 4-piece file under a 3-piece name", "KQvKR.rtbw", "KQvK.rtbw", [](auto&) {}, "contradicts"},
      // KQvK.rtbz: one sub-table whose code header starts at byte 10 (see docs/tablebases.md).
      {"block size out of range", "KQvK.rtbz", "KQvK.rtbz", [](auto& b) { b[11] = 60; }, "out of range"},
      {"code lengths out of range", "KQvK.rtbz", "KQvK.rtbz", [](auto& b) { b[18] = 40; }, "out of range"},
      {"a code that is no prefix code", "KQvK.rtbz", "KQvK.rtbz", [](auto& b) { b[20] = '\xFF'; }, "prefix code"},
      {"symbol count out of range", "KQvK.rtbz", "KQvK.rtbz", [](auto& b) { b[32] = b[33] = '\xFF'; }, "out of range"},
      {"no table name", "KQvK.rtbw", "KQxK.rtbw", [](auto&) {}, "not a table name"},
      {"weaker side first", "KQvK.rtbw", "KvKQ.rtbw", [](auto&) {}, "stronger side"},
      {"pieces out of order", "KQRvK.rtbw", "KRQvK.rtbw", [](auto&) {}, "order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> bytes = Shared(c.source);
    ASSERT_FALSE(bytes.empty());
    c.damage(bytes);
    Write(c.name, bytes);
    int tables = 0;
    const std::string message = Verdict(&tables);
    if (std::string(c.expect).empty()) {
      // A file without its checksum is still whole: taken.
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find(c.name), std::string::npos) << message;
      EXPECT_NE(message.find(c.expect), std::string::npos) << c.what << ": " << message;
      EXPECT_EQ(tables, 0) << message;
    }
    std::remove((dir_ + "/" + c.name).c_str());
  }
}

TEST_F(DamagedTables, UnreadableFoldersAndFilesAreSkipped) {
  const TablebaseInfo info = TablebaseInit("/nonexistent/zarn-tb:" + dir_ + "::" + SharedTableDir());
  ASSERT_FALSE(info.messages.empty());
  EXPECT_NE(info.messages.front().find("/nonexistent/zarn-tb"), std::string::npos);
  EXPECT_EQ(info.tables, 35);
  if (geteuid() != 0) {  // root reads files whatever their mode
    Write("KQvK.rtbw", Shared("KQvK.rtbw"));
    chmod((dir_ + "/KQvK.rtbw").c_str(), 0);
    const TablebaseInfo locked = TablebaseInit(dir_);
    ASSERT_EQ(locked.messages.size(), 1u);
    EXPECT_NE(locked.messages.front().find("cannot open"), std::string::npos);
  }
}

// Bytes flipped in the compressed blocks pass every header check; probes may then give wrong
// values or none, but must stay inside the file (run under the sanitizers).
TEST_F(DamagedTables, DamagedBlocksNeverCrashAProbe) {
  std::mt19937_64 rng(0xBADB10C);
  for (const char* name : {"KRvKP", "KQvKR", "KBNvK"}) {
    for (const char* ext : {".rtbw", ".rtbz"}) {
      std::vector<char> bytes = Shared(std::string(name) + ext);
      for (size_t i = 512; i < bytes.size(); i += 1 + rng() % 97) bytes[i] = static_cast<char>(rng());
      Write(std::string(name) + ext, bytes);
    }
  }
  // The smaller tables captures lead into stay sound.
  const TablebaseInfo info = TablebaseInit(dir_ + ":" + SharedTableDir());
  ASSERT_GE(info.tables, 3);
  auto pos = std::make_unique<Position>();
  int answered = 0;
  for (const char* name : {"KRvKP", "KQvKR", "KBNvK"}) {
    Material m;
    std::string why;
    ASSERT_TRUE(ParseTableName(name, &m, &why));
    for (int i = 0; i < 2000; ++i) {
      RandomPlacement(i % 2 ? FlippedMaterial(m) : m, rng, pos.get());
      int v = 0;
      answered += ProbeWdl(pos.get(), &v);
      answered += ProbeDtz(pos.get(), &v);
    }
  }
  RecordProperty("answered", answered);
}

}  // namespace
