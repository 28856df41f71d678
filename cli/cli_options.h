// The command line of quillmoor-tessaly-cli, parsed into the engine's own request and
// filters, so the walk never sees command-line types.
#pragma once

#include <string>
#include <vector>

#include "scan/scan_types.h"

namespace tessaly::cli {

// How each match is printed: its path (or candidate and path) as a line, or a JSON record.
enum class OutputFormat { Text, Json };

struct CliOptions {
  std::string folder;
  std::string fileMask = "*.exe";
  SearchType type = SearchType::Filename;
  std::string searchString = "*";
  ScanFilters filters;
  std::string digestListFile;  // empty: no digest list; else the search type is DigestList
  // Content rules (sources, folders of them, or compiled rules); without a digest list they
  // are the search (ContentRules), beside one every file is scanned with them too.
  std::vector<std::string> rulesFiles;
  int rulesTimeoutSeconds = 60;        // per file
  std::string trustStoreFile;          // empty: signers' chains are not checked
  SignatureStatusSet signatureFilter;  // empty: files are kept whatever their signature
  OutputFormat format = OutputFormat::Text;
  int threads = 0;  // workers that read files: 0 one per core, 1 none
  bool printCandidate = false;
  std::string exportFile;  // empty: no export
  bool nullTerminated = false;
  bool quiet = false;
  bool summary = false;      // a closing line with what the run did and whether it was complete
  bool lowPriority = false;  // the lowest processor and I/O priority
};

struct ParseResult {
  CliOptions options;
  // Set when the command line is not sound: what is wrong, without the program's name.
  std::string error;
  // Set when --help or --version was asked for: the text to print instead of searching.
  std::string answer;
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tessaly::cli
