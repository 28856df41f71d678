#include "scan/stop_signals.h"

#include <mutex>

namespace tessaly {

namespace {

struct SignalWatches {
  platform::NamedSignalWatch stop{kStopSignalName};
  platform::NamedSignalWatch close{kCloseSignalName};
};

std::mutex watchesMutex;
std::shared_ptr<const SignalWatches> currentWatches;

// A question asked while the watches are being renewed still has the ones it began with.
std::shared_ptr<const SignalWatches> CurrentWatches() {
  std::lock_guard<std::mutex> lock(watchesMutex);
  if (!currentWatches) currentWatches = std::make_shared<const SignalWatches>();
  return currentWatches;
}

}  // namespace

bool IsStopRequested() { return CurrentWatches()->stop.IsRaised(); }
bool IsCloseRequested() { return CurrentWatches()->close.IsRaised(); }

void RenewSignalWatches() {
  auto fresh = std::make_shared<const SignalWatches>();
  std::lock_guard<std::mutex> lock(watchesMutex);
  currentWatches = std::move(fresh);
}

std::unique_ptr<platform::NamedSignalHandle> RaiseStopSignal() {
  return platform::RaiseNamedSignal(kStopSignalName);
}
std::unique_ptr<platform::NamedSignalHandle> RaiseCloseSignal() {
  return platform::RaiseNamedSignal(kCloseSignalName);
}

bool SignalPoller::StopOrCloseRequested() {
  if (stop_.source.stop_requested()) return true;
  if (stop_.namedSignals == NamedSignals::Ignored) return false;
  const auto now = platform::CoarseClock::now();
  if (now < nextCheck_) return false;
  nextCheck_ = now + kRecheckInterval;
  if (!IsStopRequested() && !IsCloseRequested()) return false;
  stop_.source.request_stop();
  return true;
}

}  // namespace tessaly
