/*
 * Checks the typed inputs cheapest-to-explain first and stops at the first failure, then packs
 * them into a request. The two steps are independent: capturing a request checks nothing.
 */
#include "scan/search_input.h"

#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "scan/evaluate_entry.h"
#include "scan/text_folding.h"

namespace tessaly {

SearchInputCheck CheckSearchInputs(const std::string& folder, const std::string& fileMask,
                                   const std::string& searchString) {
  if (!platform::SearchFolderExists(folder)) {
    return {SearchInputError::FolderMissing, kFolderMissingMessage};
  }
  if (IsBlank(fileMask)) return {SearchInputError::FileMaskBlank, kFileMaskMissingMessage};
  if (IsBlank(searchString)) {
    return {SearchInputError::SearchStringBlank, kSearchStringMissingMessage};
  }
  try {
    // Compiled only to see whether it throws; the result is dropped.
    CompileSearchString(searchString);
  } catch (const InvalidPatternError& invalid) {
    return {SearchInputError::SearchStringInvalid, invalid.what()};
  }
  return {};
}

ScanRequest CaptureScanRequest(const std::string& folder, const std::string& fileMask,
                               SearchType type, const std::string& searchString) {
  // Fields not named here keep their defaults, so threads stays 0 and there is no digest matcher,
  // rules or signature filter.
  return ScanRequest{platform::WithTrailingSeparator(folder), fileMask, type, searchString};
}

}  // namespace tessaly
