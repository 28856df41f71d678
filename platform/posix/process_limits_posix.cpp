#include <sys/resource.h>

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

}  // namespace tessaly::platform
