// Reading one folder for the walker: the files that match the file mask (file pass) and the
// sub-folders to descend into (sub-folder pass), with the attribute rules of both passes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_time.h"
#include "platform/open_folder.h"

namespace tessaly::platform {

// Attribute bits as the walker and the match evaluation read them.
inline constexpr std::uint32_t kAttrReadOnly = 0x1;
inline constexpr std::uint32_t kAttrHidden = 0x2;
inline constexpr std::uint32_t kAttrSystem = 0x4;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
// A link to elsewhere: a reparse point on Windows; on POSIX a symbolic link to a folder (only
// the sub-folder pass marks it).
inline constexpr std::uint32_t kAttrLink = 0x400;

// One directory entry as the walker hands it to the match evaluation.
struct DirectoryEntry {
  std::string Name;        // the long name, as the file system spells it
  std::uint32_t Attr = 0;  // attribute bits (see above)
  std::int64_t Size = 0;   // byte count; filled only when the listing was asked for sizes
  // The file pass's time that the listing was asked for (ListingOptions::timeWanted), where
  // the system keeps it for the file; a birth time is not kept by every file system.
  FileTime Time{};
  bool TimeKnown = false;
};

struct FolderListing {
  // The folder as opened to be read, and kept open: its files and sub-folders are reached
  // relative to it. Nothing when it could not be opened.
  FolderRef folder;
  // A system folder (on POSIX the mount point of a kernel pseudo file system), which the walk
  // never enters below the searched folder: it was opened but not read.
  bool systemFolder = false;
  // File pass: every entry that is not a folder and whose name matches the mask, hidden and
  // system files included, in the order the system yields them. On POSIX only regular files
  // (after following links) are listed: FIFOs, sockets and devices never are.
  std::vector<DirectoryEntry> files;
  // Sub-folder pass: every folder (links to folders included) that is neither hidden (unless
  // the options enter hidden folders) nor system, "." and ".." left out, in the order the
  // system yields them.
  std::vector<DirectoryEntry> subfolders;
  // The sub-folder was reached through a link (see SubfolderOpening).
  bool throughLink = false;
  // The mount point of a network file system (its name), which the walk does not enter below
  // the searched folder: it was opened but not read.
  std::string networkFileSystem;
  // Why the folder could not be read (opened or listed to its end); none when it was. What
  // was listed before a failure stays listed.
  FolderProblem problem;
};

struct ListingOptions {
  bool wantSubfolders = true;       // false: the sub-folder pass is not needed
  bool wantFileSizes = true;        // false: sizes may stay 0, which saves a status call per file
  bool enterHiddenFolders = false;  // true: hidden folders are sub-folders to enter too
  // One of each file's times, for the file pass: asked for with the same status call as its
  // size, where one is made (a birth time with the call that knows it, on Linux statx).
  bool wantFileTimes = false;
  FileTimeField timeWanted = FileTimeField::Modified;
  // When set, a file's size and time are asked for only where this answers true for its
  // name: a name search has no use for the size of a file whose name it turns away. Where
  // the listing has them for free it fills them in regardless.
  std::function<bool(std::string_view name)> sizeWantedFor;
};

// Lists the open `folder`. A folder that cannot be read yields what could be listed, and the
// reason in `problem`. Each call reads the folder afresh, so listings of one folder may
// overlap.
FolderListing ListFolder(const OpenFolder& folder, std::string_view fileMask,
                         const ListingOptions& options);

// Opens the folder `path` (ending with the separator), whatever it is or lies on, and lists
// it: nothing when it cannot be opened.
FolderListing ListFolder(const std::string& path, std::string_view fileMask,
                         const ListingOptions& options);

// Opens the sub-folder `entry` of the open `parent` (its full path `path`), links followed,
// and lists it unless it is a system folder. Safe to call from several threads at once.
FolderListing ListSubfolder(const OpenFolder& parent, const DirectoryEntry& entry,
                            const std::string& path, std::string_view fileMask,
                            const ListingOptions& options);

// Lets a test change the tree, or the order of a listing, at the moment a folder has been read
// and before the walk goes on: it is called with every listing of an open folder, on the thread
// that read it. An empty function ends it. Not for use while a walk runs.
void SetListingTestSeam(std::function<void(const OpenFolder& folder, FolderListing& listing)> seam);

// Hands a fresh listing of `folder` to the test seam, where one is set.
void ApplyListingTestSeam(const OpenFolder& folder, FolderListing& listing);

// The system's own file-name pattern rule for the file pass: '*' any run, '?' one character,
// letters compared without regard to case, "*.*" matches every name.
bool NameMatchesFileMask(std::string_view name, std::string_view fileMask);

}  // namespace tessaly::platform
