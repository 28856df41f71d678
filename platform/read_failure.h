// Why a file could not be read: what a reading of file information gives beside its value,
// so that the file is told rather than passed over in silence.
#pragma once

#include <string>

namespace tessaly::platform {

struct ReadFailure {
  enum class Kind {
    Open,     // the file could not be opened
    Read,     // a piece of it could not be read
    Changed,  // it shrank, or something else took its place, while it was read
  };
  Kind kind = Kind::Read;
  // The system's words; kFileChangedWhileRead where the file changed.
  std::string reason;
};

inline constexpr const char* kFileChangedWhileRead = "the file changed while it was read";

}  // namespace tessaly::platform
