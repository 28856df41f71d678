// A folder the walk holds open while it lists the folder, reads its files and goes down into
// its sub-folders, and the questions the walk asks about where a folder lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessaly::platform {

struct DirectoryEntry;

// What identifies a folder on its system, however it was reached: device and inode on POSIX;
// on Windows the volume serial number and the 128-bit file identifier, or, where the system
// gives no serial, the folder's final path. `known` is false where the system cannot tell.
struct FolderIdentity {
  bool known = false;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t indexHigh = 0;  // the upper half of a 128-bit file identifier
  std::string finalPath;        // stands in where no volume serial tells file systems apart
  bool operator==(const FolderIdentity&) const = default;
};

// Why a folder could not be opened or read, by what it means for the search.
enum class FolderFailure {
  None,
  AccessDenied,  // the user may not read it: told, and the search goes on
  Vanished,      // removed, or no longer a folder, while the search ran
  Changed,       // renamed or replaced while the walk had let it go: never taken for another
  Lost,          // the system could not serve it (descriptors, memory, I/O): the search is
                 // incomplete, which is an error of the run
};

struct FolderProblem {
  FolderFailure failure = FolderFailure::None;
  std::string reason;  // in the system's words
  // Lost for want of a free descriptor: worth another try once others have been let go.
  bool descriptorsRanShort = false;

  explicit operator bool() const { return failure != FolderFailure::None; }
};

// The problem a system error code stands for (errno on POSIX, GetLastError on Windows).
FolderProblem ProblemOfSystemError(int code);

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
  // The folder was reached through a link to elsewhere: one the listing called a link, or a
  // folder swapped for a link since it was listed. The walk judges it by the rule for links.
  // A volume mounted in a folder (a reparse point that resolves to itself) is no link.
  bool throughLink = false;
  // The name of the network file system whose mount point the folder is (on POSIX), which the
  // walk does not enter below the searched folder; empty for any other folder.
  std::string networkFileSystem;
  FolderProblem problem;  // why the folder could not be opened
};

// Opens the sub-folder `entry` of `parent`, whose full path is `path`, to be walked, links
// followed. A folder replaced by a link since it was listed is followed too, and marked
// `throughLink` like any link.
SubfolderOpening OpenSubfolder(const OpenFolder& parent, const DirectoryEntry& entry,
                               const std::string& path);

// Whether an open folder holds a system resource (a descriptor) for as long as it lives. Where
// it does, the walk keeps only a few open and opens the others again when it needs them.
bool OpenFoldersHoldDescriptors();

struct FolderReopening {
  FolderRef folder;  // the very folder it was, or nothing
  FolderProblem problem;
};

// Opens again the folder `name` of `parent` (full path `path`), which the walk had open as
// `expected` and let go: links are refused unless the walk reached it through one
// (`followLink`), and a folder that is not the one it was (renamed or replaced) fails as
// Changed.
FolderReopening ReopenSubfolder(const OpenFolder& parent, const std::string& name,
                                const std::string& path, bool followLink,
                                const FolderIdentity& expected);

// Opens the folder `levels` steps above `from` (".." that many times), full path `path`, and
// gives it only when it is the folder `expected` (any folder where `expected` is not known):
// a folder reached through a link, or moved, has other folders above it than the walk's.
FolderReopening ReopenAncestor(const OpenFolder& from, std::size_t levels, const std::string& path,
                               const FolderIdentity& expected);

// Where a folder that a link leads to lies, seen from the searched folder `root`.
enum class TreePlace {
  Outside,    // not within the searched tree
  Reached,    // within it, where the walk goes by itself: the folder itself or below it, through
              // folders that are neither hidden nor system
  Unreached,  // within it, but below a folder the walk never enters (a hidden folder, unless
              // the walk enters those)
};

// Where `folder` lies by where it really is: the question for a link, whose target the walk
// reaches by itself only when it lies inside the searched tree in a part the walk enters.
// `hiddenFoldersEntered`: the walk enters hidden folders too.
TreePlace PlaceInTree(const OpenFolder& folder, const OpenFolder& root,
                      bool hiddenFoldersEntered = false);

}  // namespace tessaly::platform
