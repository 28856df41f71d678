#include "platform/file_reading_record.h"

#include <atomic>

namespace tessaly::platform {

namespace {

std::atomic<std::uint64_t> filesOpened{0};
std::atomic<std::uint64_t> bytesRead{0};

}  // namespace

FileReadTotals ReadTotals() {
  return {filesOpened.load(std::memory_order_relaxed), bytesRead.load(std::memory_order_relaxed)};
}

void CountFileOpened() { filesOpened.fetch_add(1, std::memory_order_relaxed); }

void CountBytesRead(std::uint64_t bytes) { bytesRead.fetch_add(bytes, std::memory_order_relaxed); }

}  // namespace tessaly::platform
