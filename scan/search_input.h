// What Search checks before a run starts, in its order, with the messages the user sees, and
// how the run's request is captured from the inputs.
#pragma once

#include <string>

#include "scan/scan_types.h"

namespace tessaly {

inline constexpr char kFolderMissingMessage[] = "The folder does not exist.";
inline constexpr char kFileMaskMissingMessage[] =
    "Input a correct file mask, example *.exe or *.doc";
inline constexpr char kSearchStringMissingMessage[] = "Input a string to search.";

enum class SearchInputError {
  None,
  FolderMissing,
  FileMaskBlank,
  SearchStringBlank,
  SearchStringInvalid,
};

struct SearchInputCheck {
  SearchInputError error = SearchInputError::None;
  std::string message;  // empty when the inputs are sound
};

// Folder (as typed), then file mask, then search string; the first failure is the answer.
// An invalid search string is found here too, before any walk starts, with the mask
// message ("'...' is an invalid mask at (n)").
SearchInputCheck CheckSearchInputs(const std::string& folder, const std::string& fileMask,
                                   const std::string& searchString);

// The request as Search captures it: the folder as typed with the separator appended unless
// it ends with one, the mask and the search string as typed.
ScanRequest CaptureScanRequest(const std::string& folder, const std::string& fileMask,
                               SearchType type, const std::string& searchString);

}  // namespace tessaly
