#include <dirent.h>
#include <sys/resource.h>

#include <limits>

#include "platform/process_limits.h"

namespace tessaly::platform {

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // An unlimited hard limit is refused for descriptors on some systems; the soft limit then
  // stays as it was, which the walk copes with.
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::size_t FreeDescriptors() {
  constexpr std::size_t kFarAway = std::numeric_limits<std::size_t>::max();
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > 65536) {
    return kFarAway;
  }
  // Counted only where the limit is close enough to matter; the listing's own descriptor
  // is left out again.
  DIR* open = opendir("/proc/self/fd");
  if (open == nullptr) return kFarAway;
  std::size_t used = 0;
  while (const dirent* entry = readdir(open)) {
    if (entry->d_name[0] != '.') ++used;
  }
  closedir(open);
  used = used > 0 ? used - 1 : 0;
  return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur) - used : 0;
}

}  // namespace tessaly::platform
