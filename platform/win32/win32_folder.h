// The Windows open folder: its path, and where it was asked for, the final path the system
// resolves it to (through junctions and symbolic links).
#pragma once

#include <string>

#include "platform/open_folder.h"

namespace tessaly::platform::win32 {

class Win32Folder final : public OpenFolder {
 public:
  Win32Folder(std::string path, const FolderIdentity& identity, std::wstring finalPath)
      : path_(std::move(path)), finalPath_(std::move(finalPath)) {
    identity_ = identity;
  }

  const std::string& Path() const { return path_; }
  const std::wstring& FinalPath() const { return finalPath_; }  // empty unless asked for

 private:
  std::string path_;
  std::wstring finalPath_;
};

// Every OpenFolder on Windows is a Win32Folder.
inline const std::string& PathOf(const OpenFolder& folder) {
  return static_cast<const Win32Folder&>(folder).Path();
}

}  // namespace tessaly::platform::win32
