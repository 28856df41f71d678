#include <windows.h>

#include "platform/process_priority.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

bool LowerProcessPriority(std::string& reason) {
  // Background mode lowers the I/O and memory priority as well; the idle class keeps the
  // processor priority at its lowest once it is set.
  if (!SetPriorityClass(GetCurrentProcess(), PROCESS_MODE_BACKGROUND_BEGIN) ||
      !SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS)) {
    reason = "cannot lower the priority: " + win32::ErrorText(GetLastError());
    return false;
  }
  return true;
}

}  // namespace tessaly::platform
