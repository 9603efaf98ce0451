// The network file: the embedded default reads back byte for byte, and a file with anything
// wrong is refused with the active network left as it was.
#include "eval/nnue_net.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "eval/nnue_embedded.h"
#include "support/random_network.h"

namespace {

// Copies the embedded data into a vector, so the tests can compare it directly with what
// SerializeNetwork returns.
std::vector<uint8_t> EmbeddedBytes() {
  return std::vector<uint8_t>(EmbeddedNetworkData(), EmbeddedNetworkData() + EmbeddedNetworkSize());
}

// Overwrites four bytes in place, lowest byte first: 769 (0x301) at offset 8 puts 01 03 00 00 into
// bytes 8 to 11. The vector must already reach at + 4, as nothing here grows it.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// After a change to the body, the checksum made right again, so that only the change is wrong.
void Reseal(std::vector<uint8_t>* bytes) {
  // The checksum is the file's last four bytes and covers everything before them, so the buffer
  // must hold at least four bytes.
  PutU32(bytes, bytes->size() - 4, NetworkChecksum(bytes->data(), bytes->size() - 4));
}

// Returns the path of the written file; the caller removes it.
std::string WriteTemp(const std::vector<uint8_t>& bytes, const char* name) {
  // Tests run in parallel processes, in more than one build at once.
  const std::string path = testing::TempDir() + std::to_string(getpid()) + "-" + name;
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before a caller opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(NetworkFile, EmbeddedNetworkIsNamedByItsContentAndReadsBackByteForByte) {
  const std::vector<uint8_t> bytes = EmbeddedBytes();
  ASSERT_EQ(bytes.size(), NNUE_FILE_SIZE);
  auto net = std::make_unique<Network>();
  std::string error;
  ASSERT_TRUE(ParseNetwork(bytes.data(), bytes.size(), net.get(), &error)) << error;
  // Comparing the whole file covers the header and checksum as well as the weights.
  EXPECT_EQ(SerializeNetwork(*net), bytes);
  const std::string name = EmbeddedNetworkFileName();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(name.rfind("zarn-", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 5), ".nnue") << name;
}

TEST(NetworkFile, BadFilesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = SerializeNetwork(*RandomNetwork(1));
  // Each reason is a fragment the error must contain. Header edits are resealed so that the
  // checksum cannot be what refuses them; the last two cases leave body and checksum disagreeing
  // on purpose.
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> damage;
    const char* reason;
  } cases[] = {
      {"empty", [](std::vector<uint8_t>* b) { b->clear(); }, "too short"},
      {"header only", [](std::vector<uint8_t>* b) { b->resize(20); }, "bytes"},
      {"truncated by one byte", [](std::vector<uint8_t>* b) { b->pop_back(); }, "bytes"},
      {"one byte too many", [](std::vector<uint8_t>* b) { b->push_back(0); }, "bytes"},
      {"wrong magic", [](std::vector<uint8_t>* b) { (*b)[3] = '2'; Reseal(b); }, "magic"},
      {"wrong version", [](std::vector<uint8_t>* b) { PutU32(b, 4, 2); Reseal(b); }, "version"},
      {"wrong input count", [](std::vector<uint8_t>* b) { PutU32(b, 8, 769); Reseal(b); }, "shape"},
      {"wrong hidden size", [](std::vector<uint8_t>* b) { PutU32(b, 12, 512); Reseal(b); }, "shape"},
      {"output buckets", [](std::vector<uint8_t>* b) { PutU32(b, 16, 8); Reseal(b); }, "buckets"},
      {"a weight changed", [](std::vector<uint8_t>* b) { (*b)[1000] ^= 1; }, "checksum"},
      {"checksum changed", [](std::vector<uint8_t>* b) { b->back() ^= 0x80; }, "checksum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The damage is done in place, so each case starts from its own copy of the good file.
    std::vector<uint8_t> bytes = good;
    c.damage(&bytes);
    auto net = std::make_unique<Network>();
    std::string error;
    EXPECT_FALSE(ParseNetwork(bytes.data(), bytes.size(), net.get(), &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    // Through the file: refused, and the network in use stays.
    const uint32_t generation = NetworkGeneration();
    const std::string name = ActiveNetworkName();
    const std::string path = WriteTemp(bytes, "bad.nnue");
    EXPECT_FALSE(LoadNetwork(path, &error));
    // ParseNetwork was never given the path, so finding it here shows that LoadNetwork wrote this
    // message.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(NetworkGeneration(), generation);
    EXPECT_EQ(ActiveNetworkName(), name);
    std::remove(path.c_str());
  }
}

TEST(NetworkFile, LoadsAFileAndGoesBackToTheEmbeddedOne) {
  std::string error;
  EXPECT_FALSE(LoadNetwork(testing::TempDir() + "no-such-network.nnue", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  // Only the refusal is checked here, not the wording.
  EXPECT_FALSE(LoadNetwork(testing::TempDir(), &error));  // a directory

  const auto net = RandomNetwork(2);
  const std::string path = WriteTemp(SerializeNetwork(*net), "random.nnue");
  ASSERT_TRUE(LoadNetwork(path, &error)) << error;
  EXPECT_EQ(ActiveNetworkName(), path);
  EXPECT_EQ(SerializeNetwork(ActiveNetwork()), SerializeNetwork(*net));
  // The loaded network no longer needs its file, and the loads below do not use it.
  std::remove(path.c_str());

  // The first pass replaces the network from the file; the second reloads the embedded one while
  // it is already active, and the generation must still rise. Either name is reported back as
  // EmbeddedNetworkName(), and the embedded network is left active at the end.
  for (const std::string& name : {std::string("<default>"), std::string(EmbeddedNetworkName())}) {
    const uint32_t generation = NetworkGeneration();
    ASSERT_TRUE(LoadNetwork(name, &error)) << error;
    EXPECT_EQ(ActiveNetworkName(), EmbeddedNetworkName());
    EXPECT_EQ(SerializeNetwork(ActiveNetwork()), EmbeddedBytes());
    EXPECT_GT(NetworkGeneration(), generation);
  }
}

}  // namespace
