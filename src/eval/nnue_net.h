// The network's weights, its file format (docs/network.md) and the one network the engine
// evaluates with: the embedded default until an EvalFile replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 768 inputs per side's view (colour relative to the viewer, piece type, square with the ranks
// flipped for Black), a hidden layer of NNUE_HIDDEN per view, one output.
inline constexpr int NNUE_INPUTS = 768;
inline constexpr int NNUE_HIDDEN = 256;
// Quantisation: feature layer by QA, output weights by QB; the output times SCALE is centipawns.
inline constexpr int NNUE_QA = 255;
inline constexpr int NNUE_QB = 64;
inline constexpr int NNUE_SCALE = 400;
// Output weights within this bound let the output layer multiply in 16 bits without overflow.
inline constexpr int NNUE_SMALL_OUT_WEIGHT = 128;

struct Network {
  alignas(64) int16_t feature_weight[NNUE_INPUTS][NNUE_HIDDEN];
  alignas(64) int16_t feature_bias[NNUE_HIDDEN];
  alignas(64) int16_t out_weight[2 * NNUE_HIDDEN];  // side to move's half first
  int32_t out_bias;
  bool small_out_weights;  // every |out_weight| <= NNUE_SMALL_OUT_WEIGHT
};

// Bytes of a file of this build's shape.
inline constexpr size_t NNUE_FILE_SIZE = 20 + 2 * (size_t{NNUE_INPUTS} * NNUE_HIDDEN + NNUE_HIDDEN + 2 * NNUE_HIDDEN) + 4 + 4;

uint32_t NetworkChecksum(const uint8_t* data, size_t size);
// Reads a file image into *net; false, with the reason in *error, when its size, magic,
// version, shape or checksum is wrong (*net is then unspecified).
bool ParseNetwork(const uint8_t* data, size_t size, Network* net, std::string* error);
// The file image of net (tools and tests write networks with it).
std::vector<uint8_t> SerializeNetwork(const Network& net);
// Sets small_out_weights from the weights.
void NoteWeightRange(Network* net);

// The network every evaluation reads. Replaced only between searches.
const Network& ActiveNetwork();
// One more with every network installed: accumulators remember the one they were built with.
uint32_t NetworkGeneration();
// The file name of the active network, or of the embedded one.
const std::string& ActiveNetworkName();
const char* EmbeddedNetworkName();

// Makes net the active network under the given name (tests and tools).
void InstallNetwork(const Network& net, const std::string& name);
// Installs the network of the file at path, or the embedded one for "<default>", "" or the
// embedded file's name. On failure the active network stays and *error says why.
bool LoadNetwork(const std::string& path, std::string* error);
