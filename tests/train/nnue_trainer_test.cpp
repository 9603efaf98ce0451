#include "../../tools/nnue_trainer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/display.h"
#include "board/fen.h"
#include "board/position.h"
#include "support/fen_transforms.h"
#include "support/init.h"

namespace {

PackedBoard PackFen(const std::string& fen, int score = 0, int result = 1) {
  static Position pos;
  int version = 0;
  EXPECT_TRUE(ParseFen(&pos, fen.c_str(), &version)) << fen;
  return PackPosition(&pos, score, result, 0);
}

std::string Rewritten(const std::string& fen) {
  static Position pos;
  int version = 0;
  EXPECT_TRUE(ParseFen(&pos, fen.c_str(), &version)) << fen;
  char text[FEN_BUFFER_SIZE];
  WriteFen(&pos, text);
  return text;
}

const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k3/8/8/8/4Pp2/8/8/4K2R b Kq e3 12 40",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "2r1k2r/8/8/8/8/8/8/1R2K1R1 b Gc - 0 30",
    "8/8/8/4k3/8/8/2Q5/4K3 w - - 93 120",
};

// The record keeps everything a FEN says: pieces, side, castling rooks (Chess960 too), the
// en-passant square and both clocks; the score is stored from White's side.
TEST(PackedBoard, KeepsThePositionAndScoresFromWhite) {
  InitEngineTablesOnce();
  for (const char* fen : POSITIONS) {
    SCOPED_TRACE(fen);
    const PackedBoard b = PackFen(fen, 37, 2);
    EXPECT_EQ(Rewritten(PackedToFen(b)), Rewritten(fen));
    const bool white = std::string(fen).find(" w ") != std::string::npos;
    EXPECT_EQ(b.score, white ? 37 : -37);
    EXPECT_EQ(b.result, 2);
    // The target is the side to move's: a won game for White is a lost one for Black.
    EXPECT_FLOAT_EQ(nnue::Target(b, 1.0f), white ? 1.0f : 0.0f);
    EXPECT_NEAR(nnue::Target(b, 0.0f), nnue::Sigmoid(37 / nnue::SCALE), 1e-6);
  }
}

// Kings and up to 13 other pieces anywhere, material within +-1200 (beyond, the sigmoid of the
// loss is so flat that no trainer is held to centipawns there).
PackedBoard RandomMaterialBoard(std::mt19937_64& rng, int* white_material) {
  static const int values[7] = {0, 100, 300, 300, 500, 900, 0};
  for (;;) {
  int code_on[64];
  for (int& c : code_on) c = -1;
  auto free_square = [&] {
    for (;;) {
      const int s = static_cast<int>(rng() % 64);
      if (code_on[s] < 0) return s;
    }
  };
  code_on[free_square()] = KING;
  code_on[free_square()] = 8 | KING;
  *white_material = 0;
  const int extra = static_cast<int>(rng() % 14);
  for (int i = 0; i < extra; ++i) {
    const int colour = static_cast<int>(rng() % 2), type = 1 + static_cast<int>(rng() % 5);
    code_on[free_square()] = colour << 3 | type;
    *white_material += colour ? -values[type] : values[type];
  }
  if (std::abs(*white_material) > 1200) continue;
  PackedBoard b{};
  int n = 0;
  for (int s = 0; s < 64; ++s) {
    if (code_on[s] < 0) continue;
    b.occupancy |= SquareBit(s);
    b.pieces[n >> 1] |= static_cast<uint8_t>(code_on[s] << ((n & 1) * 4));
    ++n;
  }
  b.stm_ep = static_cast<uint8_t>((rng() % 2) << 7 | PACKED_NO_EP);
  b.score = static_cast<int16_t>(*white_material);
  b.result = 1;
  return b;
  }
}

struct Trained {
  nnue::Network net;
  double error_cp = 0;  // root mean square on held-out positions
};

// Targets are material only (score = material, lambda 0): a small network must find it.
Trained TrainMaterial() {
  std::mt19937_64 rng(11);
  std::vector<PackedBoard> train, held;
  std::vector<int> held_material;
  int material;
  for (int i = 0; i < 40000; ++i) train.push_back(RandomMaterialBoard(rng, &material));
  for (int i = 0; i < 500; ++i) {
    held.push_back(RandomMaterialBoard(rng, &material));
    held_material.push_back(PackedSideToMove(held.back()) == WHITE ? material : -material);
  }
  Trained t;
  t.net.Resize(16);
  t.net.Init(3);
  nnue::TrainOptions opt;
  opt.threads = 2;
  opt.batch = 256;
  opt.lambda = 0.0f;
  opt.lr = 0.01f;
  nnue::Trainer trainer(&t.net, opt);
  std::vector<const PackedBoard*> batch;
  for (int epoch = 0; epoch < 6; ++epoch) {
    if (epoch == 4) trainer.SetLearningRate(0.002f);
    for (size_t at = 0; at < train.size(); at += 256) {
      batch.clear();
      for (size_t i = at; i < at + 256 && i < train.size(); ++i) batch.push_back(&train[i]);
      trainer.Step(batch.data(), static_cast<int>(batch.size()));
    }
  }
  double sum = 0;
  for (size_t i = 0; i < held.size(); ++i) {
    const double e = nnue::EvaluateFloat(t.net, held[i]) - held_material[i];
    sum += e * e;
  }
  t.error_cp = std::sqrt(sum / static_cast<double>(held.size()));
  return t;
}

const Trained& MaterialNetwork() {
  static const Trained trained = TrainMaterial();
  return trained;
}

// The mirror the trainer may train on is the position with files a-h swapped, from both
// sides' views (the fixtures have no castling rights, which the mirror would not keep).
TEST(NnueTrainer, MirroredFeaturesAreThoseOfTheMirroredPosition) {
  const std::pair<const char*, const char*> cases[] = {
      {"4k3/1p4pp/2n5/8/3Pp3/8/PP3PPP/R1B1K1NR b - d3 0 1", "3k4/pp4p1/5n2/8/3pP3/8/PPP3PP/RN1K1B1R b - e3 0 1"},
      {"8/8/3k4/8/8/8/1Q6/K7 w - - 0 1", "8/8/4k3/8/8/8/6Q1/7K w - - 0 1"},
  };
  auto sorted = [](const nnue::Features& f, int view) {
    std::vector<int> v(f.index[view], f.index[view] + f.count);
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const auto& [fen, mirrored] : cases) {
    nnue::Features seen, expected;
    nnue::ExtractFeatures(PackFen(fen), &seen, true);
    nnue::ExtractFeatures(PackFen(mirrored), &expected);
    for (int view = 0; view < 2; ++view) EXPECT_EQ(sorted(seen, view), sorted(expected, view)) << fen;
    nnue::ExtractFeatures(PackFen(fen), &seen);
    EXPECT_NE(sorted(seen, 0), sorted(expected, 0)) << fen;
  }
}

TEST(NnueTrainer, RecoversMaterialFromSyntheticTargets) {
  // An untrained network is about 450 cp off; this one has a few thousand steps.
  EXPECT_LT(MaterialNetwork().error_cp, 40.0);
}

// How far rounding can move the integer result from the float one: every weight and bias
// rounded by half a step of its scale, and the two integer divisions.
double QuantisationBound(const nnue::Network& net, const PackedBoard& b) {
  nnue::Features f;
  nnue::ExtractFeatures(b, &f);
  const int h = net.hidden;
  std::vector<float> acc(2 * static_cast<size_t>(h));
  nnue::Forward(net, f, acc.data(), acc.data() + h);
  const double acc_error = (f.count + 1) * 0.5 / nnue::QA, w_error = 0.5 / nnue::QB;
  double bound = 0.5 / (nnue::QA * nnue::QB);
  for (int i = 0; i < 2 * h; ++i) {
    auto square = [](double x) { return std::clamp(x, 0.0, 1.0) * std::clamp(x, 0.0, 1.0); };
    const double x2 = square(acc[i]);
    const double dx2 = std::max(std::abs(square(acc[i] + acc_error) - x2), std::abs(square(acc[i] - acc_error) - x2));
    bound += dx2 * (std::abs(net.OutW()[i]) + w_error) + x2 * w_error;
  }
  return bound * nnue::SCALE + 2.0;
}

// The integer pass over the written file gives the float model's centipawns within the
// quantisation error, and the same number for the colour-flipped position.
TEST(NnueTrainer, NetworkFileRoundTripsIntoTheIntegerPass) {
  InitEngineTablesOnce();
  const nnue::Network& net = MaterialNetwork().net;
  const std::vector<uint8_t> bytes = nnue::SerialiseNetwork(nnue::Quantise(net));
  EXPECT_EQ(bytes.size(), 20u + 2u * (768u * 16 + 3u * 16) + 8u);
  nnue::QuantisedNetwork q;
  std::string why;
  ASSERT_TRUE(nnue::ParseNetwork(bytes, &q, &why)) << why;
  for (const char* fen : POSITIONS) {
    SCOPED_TRACE(fen);
    const PackedBoard b = PackFen(fen);
    bool overflow = false;
    const int cp = nnue::EvaluateQuantised(q, b, &overflow);
    EXPECT_FALSE(overflow);
    const double f = nnue::EvaluateFloat(net, b);
    EXPECT_NEAR(cp, f, QuantisationBound(net, b));
    EXPECT_EQ(nnue::EvaluateQuantised(q, PackFen(FlipFen(fen))), cp);
  }
}

// The output layer fitted to sample positions leaves no mean drift and a smaller error than
// the nearest steps, on positions it was not fitted on.
TEST(NnueTrainer, FittedOutputLayerLowersTheRoundingError) {
  const nnue::Network& net = MaterialNetwork().net;
  std::mt19937_64 rng(17);
  int material;
  std::vector<PackedBoard> sample, fresh;
  for (int i = 0; i < 3000; ++i) sample.push_back(RandomMaterialBoard(rng, &material));
  for (int i = 0; i < 3000; ++i) fresh.push_back(RandomMaterialBoard(rng, &material));
  const nnue::QuantisedNetwork nearest = nnue::Quantise(net);
  nnue::QuantisedNetwork fitted = nearest;
  nnue::FitOutputLayer(net, sample.data(), sample.size(), &fitted);
  auto errors = [&](const nnue::QuantisedNetwork& q, double* mean, double* rms) {
    double sum = 0, squares = 0;
    for (const PackedBoard& b : fresh) {
      const double e = nnue::EvaluateQuantised(q, b) - nnue::EvaluateFloat(net, b);
      sum += e;
      squares += e * e;
    }
    *mean = sum / static_cast<double>(fresh.size());
    *rms = std::sqrt(squares / static_cast<double>(fresh.size()));
  };
  double mean_nearest, rms_nearest, mean_fitted, rms_fitted;
  errors(nearest, &mean_nearest, &rms_nearest);
  errors(fitted, &mean_fitted, &rms_fitted);
  EXPECT_LT(std::abs(mean_fitted), 1.0);
  EXPECT_LT(rms_fitted, rms_nearest);
  for (int16_t w : fitted.out_w) EXPECT_LE(std::abs(w), 127);
}

TEST(NnueTrainer, NetworkFileIsRefusedWhenDamaged) {
  nnue::Network net;
  net.Resize(8);
  net.Init(5);
  const std::vector<uint8_t> good = nnue::SerialiseNetwork(nnue::Quantise(net));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"short", {good.begin(), good.begin() + 10}},
                             {"truncated", {good.begin(), good.end() - 1}},
                             {"magic", good},
                             {"shape", good},
                             {"flipped bit", good}};
  cases[2].bytes[0] = 'X';
  cases[3].bytes[12] = 9;  // hidden 9 against a body for 8
  cases[4].bytes[good.size() / 2] ^= 4;
  nnue::QuantisedNetwork q;
  std::string why;
  for (const Case& c : cases) EXPECT_FALSE(nnue::ParseNetwork(c.bytes, &q, &why)) << c.name;
  EXPECT_TRUE(nnue::ParseNetwork(good, &q, &why)) << why;
}

struct ToolRun {
  int status;
  std::string output;
};

ToolRun RunTool(const std::string& command) {
  ToolRun run{0, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  run.status = pclose(pipe);
  return run;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempDir(const char* name) {
  std::string pattern = testing::TempDir() + "zarn-" + name + "-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : "";
}

// The generator's records are positions it may write (legal, not in check, no mate score)
// and a seed makes the same bytes again.
TEST(DatagenTool, WritesQuietRecordsRepeatablyFromASeed) {
  InitEngineTablesOnce();
  const std::string dir = TempDir("datagen");
  ASSERT_FALSE(dir.empty());
  const std::string args = " --binary --games 3 --nodes 400 --seed 5 --frc-percent 50 --skip-plies 2";
  ASSERT_EQ(RunTool(std::string(ZARN_TOOLS_DIR) + "/datagen --out " + dir + "/a.bin" + args).status, 0);
  ASSERT_EQ(RunTool(std::string(ZARN_TOOLS_DIR) + "/datagen --out " + dir + "/b.bin" + args).status, 0);
  const std::vector<uint8_t> a = Bytes(dir + "/a.bin");
  EXPECT_EQ(a, Bytes(dir + "/b.bin"));
  ASSERT_EQ(a.size() % sizeof(PackedBoard), 0u);
  ASSERT_GT(a.size(), 0u);
  static Position pos;
  for (size_t at = 0; at < a.size(); at += sizeof(PackedBoard)) {
    PackedBoard b;
    std::memcpy(&b, a.data() + at, sizeof b);
    const std::string fen = PackedToFen(b);
    int version = 0;
    ASSERT_TRUE(ParseFen(&pos, fen.c_str(), &version)) << fen;
    EXPECT_FALSE(pos.in_check) << fen;
    EXPECT_LE(b.result, 2);
    EXPECT_LT(std::abs(b.score), MATE - 2 * MAX_PLY) << fen;
  }
  std::filesystem::remove_all(dir);
}

// Training is repeatable from a seed, and a run resumed from its checkpoint ends with the
// same network as an unbroken one.
TEST(NnueTrainTool, ResumedRunEqualsUnbrokenRun) {
  const std::string dir = TempDir("train");
  ASSERT_FALSE(dir.empty());
  std::mt19937_64 rng(2);
  std::vector<PackedBoard> records;
  int material;
  for (int i = 0; i < 3000; ++i) records.push_back(RandomMaterialBoard(rng, &material));
  std::ofstream(dir + "/data.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * 32));
  const std::string tool = std::string(ZARN_TOOLS_DIR) + "/nnue_train --hidden 8 --batch 100 --threads 2 --lr-step 1 ";
  const std::string data = " " + dir + "/data.bin";
  ToolRun whole = RunTool(tool + "--epochs 2 --out " + dir + "/whole" + data);
  ASSERT_EQ(whole.status, 0) << whole.output;
  EXPECT_NE(whole.output.find("held-out loss"), std::string::npos) << whole.output;
  ASSERT_EQ(RunTool(tool + "--epochs 1 --out " + dir + "/split" + data).status, 0);
  ToolRun resumed = RunTool(tool + "--epochs 2 --resume " + dir + "/split/checkpoint.bin --out " + dir + "/split" + data);
  ASSERT_EQ(resumed.status, 0) << resumed.output;
  const std::vector<uint8_t> net = Bytes(dir + "/whole/epoch-2.nnue");
  ASSERT_FALSE(net.empty());
  EXPECT_EQ(net, Bytes(dir + "/split/epoch-2.nnue"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/whole/" + nnue::NetworkFileName(net)));
  // A fresh run into a directory of another run leaves that run's files alone.
  ToolRun clash = RunTool(tool + "--epochs 1 --seed 9 --out " + dir + "/whole" + data);
  EXPECT_NE(clash.status, 0);
  EXPECT_NE(clash.output.find("holds another run"), std::string::npos) << clash.output;
  EXPECT_EQ(net, Bytes(dir + "/whole/epoch-2.nnue"));
  std::filesystem::remove_all(dir);
}

}  // namespace
