/*
 * Converts a network between a byte image and the Network struct, and keeps the one instance that
 * evaluation reads. An image is a 20-byte header, 16-bit weights, a 32-bit output bias and a
 * checksum, with integers little-endian. Embedded data and files take the same path: ParseNetwork
 * fills a temporary, and InstallNetwork copies it into active_network only once it has been
 * accepted. Nothing here locks, so an install must not overlap with readers.
 */
#include "eval/nnue_net.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "eval/nnue_embedded.h"

namespace {

constexpr char MAGIC[4] = {'Z', 'N', 'N', '1'};
constexpr uint32_t VERSION = 1;
constexpr uint32_t OUTPUT_BUCKETS = 1;
constexpr size_t HEADER_SIZE = 20;

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Little-endian 16-bit values into an array, whatever the machine's order.
const uint8_t* ReadI16s(const uint8_t* p, int16_t* to, size_t count) {
  // The step through uint16_t keeps the bit pattern: bytes 80 FF give 0xFF80, 65408 unsigned,
  // stored as -128.
  for (size_t i = 0; i < count; ++i, p += 2) to[i] = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  return p;
}

void WriteI16s(std::vector<uint8_t>* out, const int16_t* from, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto v = static_cast<uint16_t>(from[i]);
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
  }
}

// The parameter types turn size_t and uint32_t arguments into unsigned long, so formats must use
// %lu. Text beyond 159 characters is cut.
std::string Describe(const char* format, unsigned long a, unsigned long b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Static storage: the network is 400 kB, read by every engine record and helper thread.
Network active_network;
uint32_t generation = 0;
// Must stay defined above embedded_ok, whose initialiser assigns it: dynamic initialisation within
// a file follows definition order.
std::string active_name;

bool InstallEmbedded(std::string* error) {
  auto parsed = std::make_unique<Network>();
  if (!ParseNetwork(EmbeddedNetworkData(), EmbeddedNetworkSize(), parsed.get(), error)) return false;
  InstallNetwork(*parsed, EmbeddedNetworkFileName());
  return true;
}

// The embedded network is in place before main runs. A build with a broken one would evaluate
// with zero weights: the tests load it and fail.
[[maybe_unused]] const bool embedded_ok = [] {
  std::string error;
  return InstallEmbedded(&error);
}();

}  // namespace

uint32_t NetworkChecksum(const uint8_t* data, size_t size) {
  // 32-bit FNV-1a, relying on unsigned wraparound; zero bytes of input return this starting value.
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

void NoteWeightRange(Network* net) {
  // The bound is inclusive: 128 and -128 keep the flag, 129 clears it.
  net->small_out_weights = true;
  for (int16_t w : net->out_weight)
    if (w > NNUE_SMALL_OUT_WEIGHT || w < -NNUE_SMALL_OUT_WEIGHT) net->small_out_weights = false;
}

bool ParseNetwork(const uint8_t* data, size_t size, Network* net, std::string* error) {
  // Ties the header's size formula to the layout read below: 20 + 2 * (196608 + 768) + 8 = 394780
  // bytes.
  static_assert(NNUE_FILE_SIZE == HEADER_SIZE + 2 * (size_t{NNUE_INPUTS} * NNUE_HIDDEN + 3 * NNUE_HIDDEN) + 8);
  if (size < HEADER_SIZE) {
    *error = Describe("%lu bytes, too short for a network header (%lu)", size, HEADER_SIZE);
    return false;
  }
  if (std::memcmp(data, MAGIC, sizeof MAGIC) != 0) {
    *error = "not a network file (no ZNN1 magic)";
    return false;
  }
  const uint32_t version = ReadU32(data + 4), inputs = ReadU32(data + 8);
  const uint32_t hidden = ReadU32(data + 12), buckets = ReadU32(data + 16);
  if (version != VERSION) {
    *error = Describe("format version %lu, this engine reads %lu", version, VERSION);
    return false;
  }
  // Tested before the exact size, so a network of another shape is reported by its shape rather
  // than its byte count.
  if (inputs != NNUE_INPUTS || hidden != NNUE_HIDDEN) {
    *error = Describe("shape %lu inputs x %lu hidden", inputs, hidden) +
             Describe(", this engine evaluates %lu x %lu", NNUE_INPUTS, NNUE_HIDDEN);
    return false;
  }
  // The reads below have no bounds checks of their own; this exact match keeps them inside data.
  if (size != NNUE_FILE_SIZE) {
    *error = Describe("%lu bytes, a network of this shape has %lu", size, NNUE_FILE_SIZE);
    return false;
  }
  if (buckets != OUTPUT_BUCKETS) {
    *error = Describe("%lu output buckets, this engine evaluates %lu", buckets, OUTPUT_BUCKETS);
    return false;
  }
  const uint32_t stored = ReadU32(data + size - 4);
  if (NetworkChecksum(data, size - 4) != stored) {
    *error = "checksum mismatch (a damaged or truncated file)";
    return false;
  }
  const uint8_t* p = data + HEADER_SIZE;
  p = ReadI16s(p, &net->feature_weight[0][0], size_t{NNUE_INPUTS} * NNUE_HIDDEN);
  p = ReadI16s(p, net->feature_bias, NNUE_HIDDEN);
  p = ReadI16s(p, net->out_weight, 2 * NNUE_HIDDEN);
  net->out_bias = static_cast<int32_t>(ReadU32(p));
  // The flag is not in the file, so it is derived from the weights just read.
  NoteWeightRange(net);
  return true;
}

std::vector<uint8_t> SerializeNetwork(const Network& net) {
  std::vector<uint8_t> out(MAGIC, MAGIC + sizeof MAGIC);
  out.reserve(NNUE_FILE_SIZE);
  WriteU32(&out, VERSION);
  WriteU32(&out, NNUE_INPUTS);
  WriteU32(&out, NNUE_HIDDEN);
  WriteU32(&out, OUTPUT_BUCKETS);
  WriteI16s(&out, &net.feature_weight[0][0], size_t{NNUE_INPUTS} * NNUE_HIDDEN);
  WriteI16s(&out, net.feature_bias, NNUE_HIDDEN);
  WriteI16s(&out, net.out_weight, 2 * NNUE_HIDDEN);
  WriteU32(&out, static_cast<uint32_t>(net.out_bias));
  // The checksum argument is computed before WriteU32 appends, so it covers everything except
  // itself, as ParseNetwork expects.
  WriteU32(&out, NetworkChecksum(out.data(), out.size()));
  return out;
}

const Network& ActiveNetwork() { return active_network; }
uint32_t NetworkGeneration() { return generation; }
const std::string& ActiveNetworkName() { return active_name; }
const char* EmbeddedNetworkName() { return EmbeddedNetworkFileName(); }

void InstallNetwork(const Network& net, const std::string& name) {
  active_network = net;
  // Recomputed because a caller may have filled net by hand without setting the flag.
  NoteWeightRange(&active_network);
  active_name = name;
  ++generation;
}

bool LoadNetwork(const std::string& path, std::string* error) {
  if (path.empty() || path == "<default>" || path == EmbeddedNetworkFileName()) {
    if (InstallEmbedded(error)) return true;
    *error = "the embedded network: " + *error;
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open " + path;
    return false;
  }
  // One byte more than a network has, so that a longer file is seen to be one.
  std::vector<uint8_t> bytes(NNUE_FILE_SIZE + 1);
  const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
  // Asked before fclose, while the stream still exists; a short count alone could just mean a
  // short file, which ParseNetwork rejects by size.
  const bool read_error = std::ferror(file) != 0;
  std::fclose(file);
  if (read_error) {
    *error = "cannot read " + path;
    return false;
  }
  auto net = std::make_unique<Network>();
  if (!ParseNetwork(bytes.data(), size, net.get(), error)) {
    *error = path + ": " + *error;
    return false;
  }
  InstallNetwork(*net, path);
  return true;
}
