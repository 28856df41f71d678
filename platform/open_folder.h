// A folder the walk holds open while it lists the folder, reads its files and goes down into
// its sub-folders, and the questions the walk asks about where a folder lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessaly::platform {

struct TSearchRec;

// What identifies a folder on its system, however it was reached: device and inode on POSIX,
// volume serial number and file index on Windows. `known` is false where the system cannot
// tell.
struct FolderIdentity {
  bool known = false;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FolderIdentity&) const = default;
};

struct FolderIdentityHash {
  std::size_t operator()(const FolderIdentity& identity) const {
    return std::hash<std::uint64_t>()(identity.index * 0x9E3779B97F4A7C15ULL ^ identity.volume);
  }
};

// On POSIX it holds the folder's descriptor: entries, files and sub-folders are reached
// relative to it, so no limit on the length of a path ends the walk, and nothing is looked up
// from the root again. On Windows it holds the folder's path.
class OpenFolder {
 public:
  virtual ~OpenFolder() = default;
  const FolderIdentity& Identity() const { return identity_; }

 protected:
  FolderIdentity identity_;
};

// Shared, so that whatever still reads a file of the folder keeps the folder open.
using FolderRef = std::shared_ptr<const OpenFolder>;

// The searched folder itself (`path` ends with the separator), links followed. It is opened
// whatever it is or lies on; nothing when it cannot be opened.
FolderRef OpenSearchedFolder(const std::string& path);

struct SubfolderOpening {
  FolderRef folder;           // nothing when the folder cannot be opened
  bool systemFolder = false;  // a system folder, which the walk never enters below the searched
                              // folder (on POSIX the mount point of a kernel pseudo file system)
  std::string openError;      // why the folder could not be opened
};

// Opens the sub-folder `entry` of `parent`, whose full path is `path`, to be walked, links
// followed.
SubfolderOpening OpenSubfolder(const OpenFolder& parent, const TSearchRec& entry,
                               const std::string& path);

// Whether `folder` is `root` or lies anywhere below it, by where it really is: the question
// for a link, whose target the walk reaches by itself when it lies inside the searched tree.
bool LiesWithinTree(const OpenFolder& folder, const OpenFolder& root);

}  // namespace tessaly::platform
