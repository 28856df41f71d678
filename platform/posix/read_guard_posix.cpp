#include <signal.h>

#include <csetjmp>
#include <cstddef>
#include <mutex>

#include "platform/read_guard.h"

namespace tessaly::platform {

namespace {

// The jump point of this thread's guarded reading; null outside one. Initial-exec, so that the
// handler's access never calls into the dynamic loader.
struct JumpPoint {
  sigjmp_buf* point = nullptr;
  const void* faultAt = nullptr;
};
__attribute__((tls_model("initial-exec"))) thread_local JumpPoint jumpPoint;

struct sigaction previousBusAction {};

// A fault outside our guarded readings belongs to whoever installed a handler before us (a
// content-rule library guards its own scans this way), or ends the program as it would have.
void PassOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = previousBusAction;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN) {
    // Another process's kill can be ignored; a fault cannot: the same access would fault again.
    if (info != nullptr && info->si_code <= 0) return;
  } else if (previous.sa_handler != SIG_DFL) {
    previous.sa_handler(signal);
    return;
  }
  // The default action, on the same signal: it stays pending (blocked while this handler runs)
  // and ends the program, with its core, as soon as the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
  raise(SIGBUS);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  // A fault of the kernel's own (not a kill) inside a guarded reading of this thread.
  sigjmp_buf* point = jumpPoint.point;
  if (point != nullptr && info != nullptr && info->si_code > 0) {
    jumpPoint.point = nullptr;
    jumpPoint.faultAt = info->si_addr;
    siglongjmp(*point, 1);
  }
  PassOn(signal, info, context);
}

void InstallHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    // SA_ONSTACK: a thread that has an alternate signal stack keeps using it (the jump leaves
    // it again). SIGBUS stays blocked while the handler runs; after the jump the guarded
    // reading unblocks it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
  });
}

// Installed as the program starts, before a content-rule scan can put its own handler in
// place: a handler installed while another stands would be dropped when that one is restored.
[[maybe_unused]] const bool handlerInstalled = (InstallHandlerOnce(), true);

}  // namespace

bool ReadGuarded(void (*read)(void* context), void* context, const void** faultAt) {
  InstallHandlerOnce();
  sigjmp_buf point;
  // The mask is not saved (0): saving it costs a system call on every guarded reading, and a
  // small file's reading is guarded several times. The jump leaves a handler that has SIGBUS
  // blocked (and nothing else, its own mask being empty), so that alone is unblocked again:
  // a later fault while it stayed blocked would end the program.
  if (sigsetjmp(point, 0) != 0) {
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    if (faultAt) *faultAt = jumpPoint.faultAt;
    return false;
  }
  jumpPoint.point = &point;
  read(context);
  jumpPoint.point = nullptr;
  return true;
}

}  // namespace tessaly::platform
