// How a run ended, as both front ends judge it: which folder troubles leave a search
// incomplete, and the one exit status a run's facts merge into.
#pragma once

#include <cstddef>
#include <string>

#include "platform/open_folder.h"

namespace tessaly {

// The folders a walk could not read, sorted by what they mean for the run. A folder the
// user may not read is told and leaves the result to the matches; a folder the system could
// not serve (no descriptor, memory or I/O left) means the search did not see part of the
// tree for a reason other than the tree itself, and so does the searched folder itself
// unreadable: either leaves the search incomplete.
class FolderTroubles {
 public:
  explicit FolderTroubles(std::string searchedFolder)
      : searchedFolder_(std::move(searchedFolder)) {}

  void Add(const std::string& folder, const platform::FolderProblem& problem);

  bool SearchedFolderUnreadable() const { return searchedFolderUnreadable_; }
  std::size_t LostFolders() const { return lost_; }
  // The search did not see all it should have, for a reason other than the tree's own
  // permissions.
  bool Incomplete() const { return searchedFolderUnreadable_ || lost_ != 0; }
  // What the window tells of lost folders: empty when none was lost; else how many and the
  // first with its reason.
  std::string LostMessage() const;

 private:
  std::string searchedFolder_;
  bool searchedFolderUnreadable_ = false;
  std::size_t lost_ = 0;
  std::string firstLost_;
};

// The exit status of the command line, as scripts read it.
struct ExitStatus {
  static constexpr int kMatched = 0;         // at least one file matched
  static constexpr int kNothingMatched = 1;  // the walk ended and nothing matched
  static constexpr int kError = 2;           // input, output or export failed
  static constexpr int kInterrupted = 130;   // Ctrl+C ended the walk (128 + SIGINT)
};

// What a finished run did, for its exit status.
struct RunEnd {
  std::size_t matches = 0;
  bool interrupted = false;
  bool writeFailed = false;   // the results could not be written
  bool incomplete = false;    // FolderTroubles::Incomplete
  bool exportFailed = false;  // the list could not be appended to the export log
};

// An error of any kind outweighs an interrupt, which outweighs what matched: a script that
// sees 0 or 1 may trust that the search ran to its end and was written out whole.
int MergedExitStatus(const RunEnd& end);

}  // namespace tessaly
