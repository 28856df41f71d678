// Named signals shared by every instance of the program of the same user: a signal stands
// while any process holds a handle raised under its name, and vanishes when the last holder
// closes its handle or ends.
#pragma once

#include <memory>
#include <string>

namespace tessaly::platform {

class NamedSignalHandle {
 public:
  virtual ~NamedSignalHandle() = default;  // closing the handle drops this holder's share
};

// Raises the signal `name`; the signal stands at least as long as the handle lives. Gives
// nothing when the signal cannot be raised.
std::unique_ptr<NamedSignalHandle> RaiseNamedSignal(const std::string& name);

// True while some process holds the signal `name`. Creates nothing and keeps nothing open;
// any failure answers false.
bool IsNamedSignalRaised(const std::string& name);

// The same question asked again and again, as a run asks it before every file: where the
// system allows, what it needs is looked up once and kept open, so each question costs one
// system call. It answers as IsNamedSignalRaised would, for signals raised by any process,
// and creates nothing. Callable from several threads at once.
class NamedSignalWatch {
 public:
  explicit NamedSignalWatch(const std::string& name);
  ~NamedSignalWatch();
  NamedSignalWatch(const NamedSignalWatch&) = delete;
  NamedSignalWatch& operator=(const NamedSignalWatch&) = delete;

  bool IsRaised() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessaly::platform
