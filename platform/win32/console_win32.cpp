#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>

#include "platform/console.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

void (*interruptHandler)() = nullptr;
std::atomic<bool> interruptedOnce{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The second Ctrl+C goes on to the default handler, which ends the process.
  if (interruptedOnce.exchange(true)) return FALSE;
  if (interruptHandler != nullptr) interruptHandler();
  return TRUE;
}

HANDLE HandleOf(ConsoleStream stream) {
  return GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool EnableControlSequences(HANDLE handle) {
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace

void PrepareConsole() {
  SetConsoleOutputCP(CP_UTF8);
  EnableControlSequences(HandleOf(ConsoleStream::Output));
  EnableControlSequences(HandleOf(ConsoleStream::Error));
}

void UseBinaryOutput() { _setmode(_fileno(stdout), _O_BINARY); }

bool IsTerminal(ConsoleStream stream) {
  // A pipe or file has no console mode; a console that cannot take control sequences (an
  // old system) gets no status line either.
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(stream), &mode) &&
         (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::size_t ConsoleColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(HandleOf(ConsoleStream::Error), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

void OnInterrupt(void (*handler)()) {
  interruptHandler = handler;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace tessaly::platform
