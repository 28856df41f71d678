// Starting the helper program signal_holder.exe, for the tests that need a second process.
#pragma once

#include <windows.h>

#include <string>

namespace tessaly::testing {

struct HelperRun {
  HANDLE process = nullptr;
  char report = 0;  // the first byte the helper wrote, 0 when none came
};

// Starts the helper with `arguments` and waits for its first byte of output.
HelperRun StartHelper(const std::wstring& arguments);

}  // namespace tessaly::testing
