// The command line of quillmoor-tessaly-cli, parsed into the engine's own request and
// filters, so the walk never sees command-line types.
#pragma once

#include <string>
#include <vector>

#include "scan/scan_types.h"

namespace tessaly::cli {

struct CliOptions {
  std::string folder;
  std::string fileMask = "*.exe";
  SearchType type = SearchType::Filename;
  std::string searchString = "*";
  ScanFilters filters;
  int threads = 0;  // workers that read files: 0 one per core, 1 none
  bool printCandidate = false;
  std::string exportFile;  // empty: no export
  bool nullTerminated = false;
  bool quiet = false;
  bool showHelp = false;
  bool showVersion = false;
};

struct ParseResult {
  CliOptions options;
  std::string error;  // empty when the command line is sound
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace tessaly::cli
