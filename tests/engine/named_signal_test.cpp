#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "scan/stop_signals.h"
#include "signal_holder.h"

namespace tessaly {
namespace {

TEST(NamedSignals, StandExactlyWhileAHandleIsHeld) {
  EXPECT_FALSE(IsStopRequested());
  auto first = RaiseStopSignal();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(IsStopRequested());
  EXPECT_FALSE(IsCloseRequested());
  auto second = RaiseStopSignal();  // a further handle to the same signal
  first.reset();
  EXPECT_TRUE(IsStopRequested());
  second.reset();
  EXPECT_FALSE(IsStopRequested());
}

TEST(NamedSignals, ARaiseByAnotherProcessIsSeenByTheNextQuestion) {
  RenewSignalWatches();
  EXPECT_FALSE(IsStopRequested());  // asked before any process raised it
  {
    testing::SignalHolder holder(false);
    EXPECT_TRUE(IsStopRequested());
    holder.End();
    EXPECT_FALSE(IsStopRequested());
    testing::SignalHolder again(false);  // raised anew after the questions began
    EXPECT_TRUE(IsStopRequested());
    EXPECT_FALSE(IsCloseRequested());
  }
  EXPECT_FALSE(IsStopRequested());
}

TEST(NamedSignals, TestersRacingEachOtherNeverSeeASignal) {
  std::atomic<bool> sawOne{false};
  auto probe = [&] {
    for (int i = 0; i < 2000; ++i) {
      if (IsStopRequested()) sawOne = true;
    }
  };
  std::thread a(probe), b(probe);
  a.join();
  b.join();
  EXPECT_FALSE(sawOne);
}

TEST(SignalPoller, SeesTheRunsOwnStopAtOnceAndNamedSignalsWithinItsInterval) {
  WalkStop stop;
  SignalPoller poller(stop);
  EXPECT_FALSE(poller.StopOrCloseRequested());
  auto handle = RaiseCloseSignal();
  std::this_thread::sleep_for(SignalPoller::kRecheckInterval + std::chrono::milliseconds(5));
  EXPECT_TRUE(poller.StopOrCloseRequested());
  // The signal found is passed on to the run's stop, which the run's readings watch.
  EXPECT_TRUE(poller.Token().stop_requested());

  WalkStop later;
  SignalPoller fresh(later);
  handle.reset();
  EXPECT_FALSE(fresh.StopOrCloseRequested());
  later.source.request_stop();
  EXPECT_TRUE(fresh.StopOrCloseRequested());
}

// The command line's walk: a named signal never stops it, its own stop does.
TEST(SignalPoller, AWalkThatIgnoresTheNamedSignalsSeesOnlyItsOwnStop) {
  WalkStop stop{std::stop_source(), NamedSignals::Ignored};
  SignalPoller poller(stop);
  const auto handle = RaiseStopSignal();
  std::this_thread::sleep_for(SignalPoller::kRecheckInterval + std::chrono::milliseconds(5));
  EXPECT_FALSE(poller.StopOrCloseRequested());
  EXPECT_FALSE(stop.source.stop_requested());
  stop.source.request_stop();
  EXPECT_TRUE(poller.StopOrCloseRequested());
}

}  // namespace
}  // namespace tessaly
