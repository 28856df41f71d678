// Another process that raises the stop or the close signal and holds it until it is ended,
// so a test sees a signal standing in the session exactly as a second instance raises it.
#pragma once

#include <cstdint>

namespace tessaly::testing {

class SignalHolder {
 public:
  explicit SignalHolder(bool close);  // returns once the other process holds the signal
  ~SignalHolder() { End(); }
  SignalHolder(const SignalHolder&) = delete;
  SignalHolder& operator=(const SignalHolder&) = delete;
  void End();  // ends the other process, and with it its hold on the signal

 private:
  std::intptr_t process_ = -1;
};

}  // namespace tessaly::testing
