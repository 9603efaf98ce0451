// Threads probing at once from a fresh load, so that several race to map the same files:
// each must read what one thread alone reads (ThreadSanitizer checks the rest).
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tablebase/tablebase_support.h"

namespace {

TEST(TablebaseThreads, ConcurrentFirstUseReadsTheSameValues) {
  REQUIRE_SHARED_TABLES();
  constexpr int THREADS = 4, POSITIONS = 400;
  std::vector<std::string> fens;
  std::mt19937_64 rng(0x7B7B);
  auto pos = std::make_unique<Position>();
  const std::vector<std::string> names = SharedTableNames();
  for (int i = 0; i < POSITIONS; ++i) {
    Material m;
    std::string why;
    ASSERT_TRUE(ParseTableName(names[i % names.size()], &m, &why));
    fens.push_back(PlacementFen(RandomPlacement(i % 3 ? m : FlippedMaterial(m), rng, pos.get())));
  }
  std::vector<int> single(2 * POSITIONS);
  for (int i = 0; i < POSITIONS; ++i) {
    int version = 0;
    ParseFen(pos.get(), fens[i].c_str(), &version);
    ASSERT_TRUE(ProbeWdl(pos.get(), &single[2 * i]));
    ASSERT_TRUE(ProbeDtz(pos.get(), &single[2 * i + 1]));
  }
  TablebaseInit(SharedTableDir());  // unmapped again: the threads race to first use
  std::vector<std::vector<int>> seen(THREADS, std::vector<int>(2 * POSITIONS));
  std::mutex fen_reader;  // ParseFen builds in one static scratch position
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      auto own = std::make_unique<Position>();
      for (int k = 0; k < POSITIONS; ++k) {
        const int i = (k * 7 + t * 101) % POSITIONS;  // each thread its own order
        int version = 0;
        {
          const std::lock_guard<std::mutex> lock(fen_reader);
          ParseFen(own.get(), fens[i].c_str(), &version);
        }
        if (!ProbeWdl(own.get(), &seen[t][2 * i])) seen[t][2 * i] = 99;
        if (!ProbeDtz(own.get(), &seen[t][2 * i + 1])) seen[t][2 * i + 1] = 9999;
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(seen[t], single) << "thread " << t;
}

}  // namespace
