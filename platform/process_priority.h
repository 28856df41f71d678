// Running at the lowest processor and I/O priority, so that a sweep of a production host gives
// way to the work the host is there for.
#pragma once

#include <string>

namespace tessaly::platform {

// Lowers the priority of the process, and of every thread it starts afterwards: nice 19 and
// the idle I/O class on Linux, the idle priority class and background mode on Windows. Call
// it before any thread is started. False, with the system's reason, when it could not.
bool LowerProcessPriority(std::string& reason);

}  // namespace tessaly::platform
