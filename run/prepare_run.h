// Turning what a user asked for into a search the engine can run: the inputs checked, the
// digest list read, the content rules compiled and the trust store loaded, all before the
// walk, the same way for the window and the command line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "fileinfo/digest_list_matcher.h"
#include "scan/file_info_port.h"
#include "scan/scan_types.h"
#include "scan/search_input.h"

namespace tessaly {

// A search as the user gave it, before anything is read.
struct RunInput {
  std::string folder;
  std::string fileMask;
  SearchType type = SearchType::Filename;
  std::string searchString;
  std::string digestListFile;           // empty: no list; "-" standard input
  std::vector<std::string> rulesFiles;  // content rules; empty: none
  int rulesTimeoutSeconds = 60;
  std::string trustStoreFile;  // empty: chains are not checked
  SignatureStatusSet signatureFilter = {};
  int threads = 0;
};

// Why a search could not begin.
enum class RunInputFault {
  None,
  TypeNotOffered,   // the build cannot run this search type
  SearchInput,      // the folder, mask or search string (see `check`)
  DigestList,       // the list could not be read or holds no digest
  RulesNotOffered,  // the build has no content rules
  ContentRules,     // the rules did not compile; `message` is the compiler's
  TrustStore,       // the trust store could not be read
};

struct PreparedRun {
  ScanRequest request;
  RunInputFault fault = RunInputFault::None;
  SearchInputCheck check;  // what was wrong with the folder, mask or search string
  std::string message;     // why the search cannot begin, where it cannot
  // The list as read, also when it ends up refused: what it passed over says why.
  std::shared_ptr<const DigestListMatcher> digestList;
  std::size_t listDigests = 0;
  ListReadingCounts listCounts;
  std::shared_ptr<const ContentRules> rules;
  std::vector<std::string> rulesWarnings;  // "FILE:LINE: message", each once

  bool Ready() const { return fault == RunInputFault::None; }
};

// The quick part of PrepareRun, which reads no file: the search type, and the folder, mask
// and search string. A window asks it before it turns to a run, so that a typing error is
// told at once, and leaves the reading of a list to PrepareRun off its own thread.
PreparedRun CheckRunInput(const RunInput& input, const FileInfoOperations& fileInfo);

// Checks and reads everything `input` names, in the order a user meets the faults: the search
// type, the folder, mask and search string, the list, the rules, the trust store. Stops at
// the first fault. The list and the rules are read whole here, so this may take a while for
// a long list: a window calls it off its own thread.
PreparedRun PrepareRun(const RunInput& input, const FileInfoOperations& fileInfo);

}  // namespace tessaly
