/*
 * Gathers the folder troubles a walk reports into a flag, a count and one kept reason, and merges
 * a finished run's facts into a single exit status.
 */
#include "run/run_outcome.h"

namespace tessaly {

void FolderTroubles::Add(const std::string& folder, const platform::FolderProblem& problem) {
  // Noted before the return below, so the searched folder failing for a reason other than Lost
  // still leaves the search incomplete.
  if (folder == searchedFolder_) searchedFolderUnreadable_ = true;
  if (problem.failure != platform::FolderFailure::Lost) return;
  if (lost_++ == 0) firstLost_ = folder + ": " + problem.reason;
}

std::string FolderTroubles::LostMessage() const {
  if (lost_ == 0) return {};
  return (lost_ == 1 ? std::string("A folder could not be read")
                     : std::to_string(lost_) + " folders could not be read") +
         ", so the search is incomplete. " + firstLost_;
}

int MergedExitStatus(const RunEnd& end) {
  if (end.writeFailed || end.incomplete || end.exportFailed) return ExitStatus::kError;
  if (end.interrupted) return ExitStatus::kInterrupted;
  return end.matches == 0 ? ExitStatus::kNothingMatched : ExitStatus::kMatched;
}

}  // namespace tessaly
