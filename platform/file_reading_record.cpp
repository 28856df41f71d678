#include "platform/file_reading_record.h"

#include <atomic>

namespace tessaly::platform {

namespace {

std::atomic<std::uint64_t> filesOpened{0};
std::atomic<std::uint64_t> bytesRead{0};
thread_local std::string readFailure;

}  // namespace

FileReadTotals ReadTotals() {
  return {filesOpened.load(std::memory_order_relaxed), bytesRead.load(std::memory_order_relaxed)};
}

void CountFileOpened() { filesOpened.fetch_add(1, std::memory_order_relaxed); }

void CountBytesRead(std::uint64_t bytes) { bytesRead.fetch_add(bytes, std::memory_order_relaxed); }

void NoteReadFailure(std::string reason) {
  if (readFailure.empty()) readFailure = std::move(reason);
}

std::string TakeReadFailure() {
  std::string reason = std::move(readFailure);
  readFailure.clear();
  return reason;
}

}  // namespace tessaly::platform
