/*
 * Keeps two process-wide counters, the file bytes now held for digesting and their highest sum,
 * which PieceInFlight changes without a lock as it is made and destroyed.
 */
#include "fileinfo/digests_in_flight.h"

#include <atomic>

#include "fileinfo/file_hashes.h"

namespace tessaly {

namespace {
std::atomic<std::int64_t> bytesInFlight{0};
std::atomic<std::int64_t> peakBytesInFlight{0};
}  // namespace

PieceInFlight::PieceInFlight(std::size_t count) : count_(static_cast<std::int64_t>(count)) {
  const std::int64_t now = bytesInFlight.fetch_add(count_, std::memory_order_relaxed) + count_;
  std::int64_t peak = peakBytesInFlight.load(std::memory_order_relaxed);
  // A failed exchange reloads `peak`, so the loop ends once `now` is stored or another thread has
  // stored at least as much.
  while (now > peak &&
         !peakBytesInFlight.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

PieceInFlight::~PieceInFlight() { bytesInFlight.fetch_sub(count_, std::memory_order_relaxed); }

std::int64_t PeakDigestBytesInFlight() { return peakBytesInFlight.load(); }

void ResetPeakDigestBytesInFlight() { peakBytesInFlight.store(bytesInFlight.load()); }

}  // namespace tessaly
