// The holder is the helper program signal_holder.exe beside the test program, started with
// CreateProcessW; it reports on its standard output once it holds the signal.
#include "signal_holder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "signal_holder.h"

namespace tessaly::testing {

// Cutting after the last separator keeps it, so the helper's name can be appended directly.
std::wstring HelperPath() {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + L"signal_holder.exe";
}

HelperRun StartHelper(const std::wstring& arguments) {
  HelperRun run;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return run;
  // Only the write end should reach the helper, so the read end is taken out of inheritance again.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // The quotes keep a path with spaces in one piece. CreateProcessW may write into its command
  // line, hence the string of our own.
  std::wstring commandLine = L"\"" + HelperPath() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process);
  // Our copy of the write end must go before the read: while it is open, a helper that dies
  // silently would leave ReadFile waiting forever.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return run;
  }
  CloseHandle(process.hThread);
  // The handle passes to the caller, who has to close it; SignalHolder does so in End().
  run.process = process.hProcess;
  char byte = 0;
  DWORD got = 0;
  if (ReadFile(readEnd, &byte, 1, &got, nullptr) && got == 1) run.report = byte;
  CloseHandle(readEnd);
  return run;
}

SignalHolder::SignalHolder(bool close) {
  const HelperRun run = StartHelper(close ? L"raise CloseMtx" : L"raise StopMtx");
  EXPECT_NE(run.process, nullptr) << "signal_holder.exe could not be started";
  EXPECT_EQ(run.report, 'y');
  process_ = reinterpret_cast<std::intptr_t>(run.process);
}

void SignalHolder::End() {
  // 0 is the null handle of a failed start, -1 means nothing is held or it has already ended.
  if (process_ != -1 && process_ != 0) {
    const HANDLE process = reinterpret_cast<HANDLE>(process_);
    TerminateProcess(process, 0);
    // TerminateProcess only starts the ending; the wait makes sure the process is gone before
    // End() returns.
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  process_ = -1;
}

}  // namespace tessaly::testing
