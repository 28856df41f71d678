// The closing line of a run (--summary): what the walk entered, looked at and read, what it
// could not read or left out by its rules, and whether the search was complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan/folder_walker.h"

namespace tessaly::cli {

// What the digest list gave, and what its reading passed over on purpose.
struct ListSummary {
  std::uint64_t digests = 0;
  std::uint64_t typedRowsRead = 0;
  std::uint64_t typedRowsSkipped = 0;
  std::uint64_t termsSkipped = 0;
  std::uint64_t indicatorsSkipped = 0;
  std::uint64_t indicatorsWithoutTerm = 0;
};

// What the content rules were, and what scanning with them came to.
struct RulesSummary {
  std::uint64_t rules = 0;
  std::vector<std::string> sources;  // as given on the command line
  std::uint64_t filesScanned = 0;
  std::uint64_t bytesScanned = 0;
  std::uint64_t timedOut = 0;
  std::uint64_t failed = 0;
};

struct RunSummary {
  ScanCounts walk;
  std::uint64_t filesRead = 0;
  std::uint64_t bytesRead = 0;
  std::uint64_t filesUnreadable = 0;
  std::uint64_t foldersUnreadable = 0;
  std::uint64_t pseudoFileSystems = 0;  // system folders: pseudo file systems' mount points
  std::uint64_t linksIntoTree = 0;
  std::uint64_t alreadyEntered = 0;
  std::uint64_t networkFileSystems = 0;
  bool stopped = false;
  double elapsedSeconds = 0;
  std::optional<ListSummary> list;  // a digest-list sweep's list
  std::optional<RulesSummary> rules;
  // The entry filters in force, as EntryFilters::Description gives them; where there are
  // any, the summary names them beside the folders and files they left out.
  std::optional<std::string> filters;

  void CountLeftOut(FolderLeftOut why);
  // Nothing the search should have seen was lost, and it ran to its end.
  bool Complete() const { return !stopped && filesUnreadable == 0 && foldersUnreadable == 0; }
};

// "summary: ..." for standard error.
std::string SummaryText(const RunSummary& summary);

// {"type":"summary", ...}, without the line end.
std::string SummaryJson(const RunSummary& summary);

}  // namespace tessaly::cli
