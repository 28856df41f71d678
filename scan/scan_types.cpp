/*
 * Turns the requested thread count into a usable one: 0 on a 16-core machine gives 8, and so does
 * 20.
 */
#include "scan/scan_types.h"

#include <algorithm>
#include <thread>

namespace tessaly {

int ResolveFileWorkerCount(int threads) {
  if (threads <= 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    // The library may report 0 cores when it cannot tell, which becomes one worker.
    threads = cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxFileWorkers));
  }
  return std::min(threads, kMaxFileWorkers);
}

}  // namespace tessaly
