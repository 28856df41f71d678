// The helper process of the Windows tests.
//   signal_holder raise NAME   raises the named signal, writes "y" (or "n"), holds it until ended
//   signal_holder probe NAME   writes "y" when the named signal stands, "n" otherwise
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/named_signal.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (std::strcmp(argv[1], "probe") == 0) {
    std::fputc(tessaly::platform::IsNamedSignalRaised(argv[2]) ? 'y' : 'n', stdout);
    std::fflush(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "raise") != 0) return 2;
  auto handle = tessaly::platform::RaiseNamedSignal(argv[2]);
  std::fputc(handle ? 'y' : 'n', stdout);
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
