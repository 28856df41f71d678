/*
 * Turns an interrupt flag into a stop request: a watcher looks at the flag every 10 ms and, once
 * it is set, requests the stop and ends.
 */
#include "cli/interrupt_stop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tessaly::cli {

namespace {
constexpr std::chrono::milliseconds kLookInterval{10};
}

InterruptStop::InterruptStop(const std::atomic<bool>& interrupted, std::stop_source stop)
    : watch_([&interrupted, stop](std::stop_token end) mutable {
        std::mutex mutex;
        std::condition_variable_any nothing;
        std::unique_lock lock(mutex);
        while (!end.stop_requested()) {
          // Polling lets a signal handler merely set the flag, since notifying a condition
          // variable there is not allowed.
          if (interrupted.load(std::memory_order_relaxed)) {
            stop.request_stop();
            return;
          }
          // Wakes early only when the watch itself ends.
          nothing.wait_for(lock, end, kLookInterval, [] { return false; });
        }
      }) {}

}  // namespace tessaly::cli
