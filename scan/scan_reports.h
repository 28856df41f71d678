// What a walk tells its receiver as it goes: the reports, the counts, and the receiver's
// answer to a status or a match, which may end the walk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/open_folder.h"
#include "platform/whole_file.h"
#include "scan/match.h"

namespace tessaly {

// Why the walk left a sub-folder out by its rules.
enum class FolderLeftOut {
  SystemFolder,       // a system folder (on POSIX a pseudo file system's mount point)
  LinkIntoTree,       // a link to a folder the walk reaches by itself, under its real path
  AlreadyEntered,     // entered before in this run, however it was reached
  NetworkFileSystem,  // a network file system's mount point below the searched folder
};

// What the walk has done so far; the walker fills it where the receiver gives one.
struct ScanCounts {
  std::uint64_t foldersEntered = 0;   // opened and read, the searched folder included
  std::uint64_t filesLookedAt = 0;    // files of the file pass handed to the evaluation
  std::uint64_t foldersExcluded = 0;  // sub-folders an exclusion pattern kept the walk out of
  std::uint64_t filesExcluded = 0;    // files an exclusion pattern left out
  // Files a birth-time window passed over because the file system keeps no birth time for
  // them (counted only for names the search could have matched).
  std::uint64_t birthTimeUnknown = 0;
};

// The receiver's answer to a status or a match. Stop ends the walk as the run's own stop
// does: nothing after it is reported, and the walk answers that it was cut short.
enum class ReportAnswer { Continue, Stop };

// The walker's only ways out. Each is called on the walker's thread, in walk order; the
// receiver decides how they reach the user, and may leave any of them empty.
struct ScanReports {
  // "Scanning " and the file or folder reached.
  std::function<ReportAnswer(std::string_view text)> reportStatus;
  // A match, with the parts of it the receiver asked for below.
  std::function<ReportAnswer(const Match& match)> reportMatch;
  // A folder (ending with the separator) that could not be read, and why. The walk goes on
  // with what could be listed of it, and with the other folders. A problem of the kind
  // FolderFailure::Lost means the search did not see part of the tree for a reason other than
  // the tree itself: the run is incomplete.
  std::function<void(const std::string& folderPath, const platform::FolderProblem& problem)>
      reportFolderError;
  // A file that the evaluation had to read (for a digest or a version string) and could not,
  // and the system's reason; in walk order, in place of the file's match.
  std::function<void(const std::string& filePath, const std::string& reason)> reportFileError;
  // A sub-folder (ending with the separator) the walk did not enter by its rules, and why;
  // `detail` names the network file system. Called on the walker's thread as the walk meets
  // it, which may be before the reports of files read ahead of it.
  std::function<void(const std::string& folderPath, FolderLeftOut why, std::string_view detail)>
      reportFolderLeftOut;
  ScanCounts* counts = nullptr;
  // False when the receiver never reads the candidate: a name search then spares itself
  // making one for every match, and hands over the empty text.
  bool wantsCandidate = true;
  // The match's digest-list entry, looked up where the list matched a digest.
  bool wantsListEntry = false;
  // The signature, where the search read one.
  bool wantsSignature = false;
  bool wantsFileFacts = false;

  MatchParts Parts() const { return {wantsCandidate, wantsListEntry, wantsSignature}; }
};

}  // namespace tessaly
