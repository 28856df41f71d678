// Runs a walk and keeps what it reported, in order.
#pragma once

#include <string>
#include <vector>

#include "scan/folder_walker.h"

namespace tessaly::testing {

// One walk's reports, with each list in the order its callbacks ran.
struct WalkRecord {
  std::vector<std::string> statuses;
  std::vector<std::string> matches;
  std::vector<std::string> folderErrors;                // "folder: reason"
  // Filled in the same callback as folderErrors, so index i in both lists is the same problem.
  std::vector<platform::FolderFailure> folderFailures;  // beside folderErrors
  bool result = false;
};

// The callbacks append to a local record without a lock, so reports must not overlap, even when
// the request asks for several threads. They refer to locals of this function, so the walk must be
// done with them when ScanFolder returns.
inline WalkRecord RecordWalk(const ScanRequest& request, const ScanFilters& filters,
                             WalkStop stop = {}) {
  WalkRecord record;
  ScanReports reports;
  reports.reportStatus = [&](std::string_view text) {
    // Copies the text, since a view need not outlive the call.
    record.statuses.emplace_back(text);
    return ReportAnswer::Continue;
  };
  reports.reportMatch = [&](const Match& match) {
    record.matches.push_back(match.path);
    return ReportAnswer::Continue;
  };
  reports.reportFolderError = [&](const std::string& folder,
                                  const platform::FolderProblem& problem) {
    record.folderErrors.push_back(folder + ": " + problem.reason);
    record.folderFailures.push_back(problem.failure);
  };
  record.result = ScanFolder(request, filters, reports, std::move(stop));
  return record;
}

inline ScanRequest NameSearch(const std::string& folder, const std::string& mask = "*",
                              const std::string& pattern = "*") {
  return ScanRequest{folder, mask, SearchType::Filename, pattern};
}

}  // namespace tessaly::testing
