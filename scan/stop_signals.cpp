#include "scan/stop_signals.h"

namespace tessaly {

namespace {
std::atomic<bool> applicationTerminated{false};
thread_local const std::atomic<bool>* readingAbandon = nullptr;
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

bool IsStopRequested() { return platform::IsNamedSignalRaised(kStopSignalName); }
bool IsCloseRequested() { return platform::IsNamedSignalRaised(kCloseSignalName); }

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
