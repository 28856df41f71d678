// A runtime folder of the test program's own for as long as it lives (XDG_RUNTIME_DIR, where
// the stop and close signals live on Linux), so the signals one test program raises never
// reach another running beside it. Removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tessaly::testing {

class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    path_ = (std::filesystem::temp_directory_path() / "tessaly-ui-test-XXXXXX").string();
    if (mkdtemp(path_.data()) != nullptr) {
      setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    } else {
      path_.clear();
    }
  }
  ~PrivateRuntimeFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

 private:
  std::string path_;
};

}  // namespace tessaly::testing
