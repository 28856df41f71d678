// Named signals on Windows: a named mutex whose mere existence is the signal. It is never
// waited on, owned or released; the object lives while any process keeps a handle to it.
#include <windows.h>

#include "platform/named_signal.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

class MutexSignalHandle final : public NamedSignalHandle {
 public:
  explicit MutexSignalHandle(HANDLE handle) : handle_(handle) {}
  ~MutexSignalHandle() override { CloseHandle(handle_); }
  MutexSignalHandle(const MutexSignalHandle&) = delete;
  MutexSignalHandle& operator=(const MutexSignalHandle&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<NamedSignalHandle> RaiseNamedSignal(const std::string& name) {
  // An existing object of that name gives a further handle to it, which is what is wanted.
  const HANDLE handle = CreateMutexW(nullptr, FALSE, win32::ToWide(name).c_str());
  if (handle == nullptr) return nullptr;
  return std::make_unique<MutexSignalHandle>(handle);
}

bool IsNamedSignalRaised(const std::string& name) {
  const HANDLE handle = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, win32::ToWide(name).c_str());
  if (handle == nullptr) return false;  // access denied included: no signal
  CloseHandle(handle);
  return true;
}

// One OpenMutexW per question is all it costs here; nothing is worth keeping between them.
struct NamedSignalWatch::State {
  std::string name;
};

NamedSignalWatch::NamedSignalWatch(const std::string& name) : state_(std::make_unique<State>()) {
  state_->name = name;
}

NamedSignalWatch::~NamedSignalWatch() = default;

bool NamedSignalWatch::IsRaised() const { return IsNamedSignalRaised(state_->name); }

}  // namespace tessaly::platform
