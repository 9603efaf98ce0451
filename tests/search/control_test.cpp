// The signals between a front end and the search on another thread: what the search takes
// up at a check point and while a finished infinite or ponder search waits.
#include "search/control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "search_support.h"

namespace {

using namespace search_test;

// Counts the readiness answers the search gives through its host.
class ReadyHost : public SearchHost {
 public:
  void AnswerReady(Engine&, int count) override { answers += count; }
  int answers = 0;
};

class Control : public testing::Test {
 protected:
  void SetUp() override {
    engine = EngineAt("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8");
    engine->host = &host;
    engine->signals = &signals;
    engine->stopped = 0;
    engine->limits.start_time = ClockMs();
  }
  void TearDown() override {
    engine->host = SilentHost();
    engine->signals = nullptr;
    ResetSearchState(engine);
  }
  Engine* engine = nullptr;
  ReadyHost host;
  SearchSignals signals;
};

TEST_F(Control, WithoutSignalsAnInfiniteSearchEndsItsWaitAtOnce) {
  engine->signals = nullptr;
  engine->limits.infinite = 1;
  WaitForStopOrPonderHit(engine);
  EXPECT_EQ(engine->stopped, 1);
}

// From another thread, as the front end sends them: a ponderhit does not end an infinite
// wait, readiness questions are answered while it lasts, and stop ends it.
TEST_F(Control, AnInfiniteWaitAnswersReadinessAndEndsOnlyAtStop) {
  engine->limits.infinite = 1;
  std::thread front_end([this] {
    RequestPonderHit(&signals, ClockMs());
    RequestReady(&signals);
    RequestReady(&signals);
    // The answers come before the stop is sent: the wait is still on.
    while (signals.ready_requests.load() != 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RequestStop(&signals);
  });
  WaitForStopOrPonderHit(engine);
  front_end.join();
  EXPECT_EQ(engine->stopped, 1);
  EXPECT_EQ(host.answers, 2);
}

// A ponderhit ends a ponder search's wait; its readiness questions are left for the answer
// the search then gives, which they came after.
TEST_F(Control, APonderHitEndsAPonderWaitAndCountsTheBudgetFromItsMoment) {
  engine->pondering = 1;
  engine->limits.budget = 100;
  engine->limits.start_time = ClockMs() - 3000;
  const int64_t at = engine->limits.start_time + 2000;
  std::thread front_end([this, at] {
    RequestPonderHit(&signals, at);
    RequestReady(&signals);
  });
  front_end.join();
  WaitForStopOrPonderHit(engine);
  EXPECT_EQ(engine->pondering, 0);
  EXPECT_EQ(engine->limits.budget, 2100);
  EXPECT_EQ(host.answers, 0);
  EXPECT_EQ(TakeReadyRequests(&signals), 1);
}

// At a check point: a stop unwinds the search, readiness questions of a search that goes on
// are answered there.
TEST_F(Control, CheckPointsTakeUpTheSignals) {
  engine->state.stats.nodes = CHECK_INTERVAL;
  RequestReady(&signals);
  EXPECT_NO_THROW(CheckTime(engine, 0));
  EXPECT_EQ(host.answers, 1);
  RequestStop(&signals);
  EXPECT_THROW(CheckTime(engine, 0), SearchAborted);
  EXPECT_EQ(engine->stopped, 1);
  ClearSignals(&signals);
  engine->stopped = 0;
  EXPECT_NO_THROW(CheckTime(engine, 0));
}

}  // namespace
