#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process_priority.h"

namespace tessaly::platform {

namespace {

// The kernel's I/O priority interface, which the C library does not wrap.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

}  // namespace

bool LowerProcessPriority(std::string& reason) {
  // On Linux both settings belong to the calling thread; the threads started later inherit
  // them, which is why this comes before any of them.
  errno = 0;
  if (setpriority(PRIO_PROCESS, 0, 19) != 0) {
    reason = std::string("cannot lower the processor priority: ") + std::strerror(errno);
    return false;
  }
#ifdef SYS_ioprio_set
  if (syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift) != 0) {
    reason = std::string("cannot lower the I/O priority: ") + std::strerror(errno);
    return false;
  }
#endif
  return true;
}

}  // namespace tessaly::platform
