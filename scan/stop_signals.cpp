#include "scan/stop_signals.h"

#include <mutex>

namespace tessaly {

namespace {

std::atomic<bool> applicationTerminated{false};
thread_local const std::atomic<bool>* readingAbandon = nullptr;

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

ReadingAbandonScope::ReadingAbandonScope(const std::atomic<bool>* abandon)
    : previous_(readingAbandon) {
  readingAbandon = abandon;
}

ReadingAbandonScope::~ReadingAbandonScope() { readingAbandon = previous_; }

bool IsReadingForRun() { return readingAbandon != nullptr; }

bool IsReadingAbandoned() {
  return readingAbandon != nullptr && readingAbandon->load(std::memory_order_relaxed);
}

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

void SetApplicationTerminated(bool terminated) { applicationTerminated.store(terminated); }
bool IsApplicationTerminated() { return applicationTerminated.load(std::memory_order_relaxed); }

bool SignalPoller::StopOrCloseRequested() {
  if (runStop_ && runStop_->stopRequested.load(std::memory_order_relaxed)) return true;
  if (signalled_) return true;
  if (runStop_ && runStop_->namedSignals == NamedSignals::Ignored) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now >= nextCheck_) {
    signalled_ = IsStopRequested() || IsCloseRequested();
    nextCheck_ = now + kRecheckInterval;
  }
  return signalled_;
}

}  // namespace tessaly
