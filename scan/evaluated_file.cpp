/*
 * Empties a reused result record between files and hands a finished one to the receiver's
 * callbacks, the read failure before the match.
 */
#include "scan/evaluated_file.h"

namespace tessaly {

void ClearForNextFile(EvaluatedFile& file) {
  file.matched = false;
  file.readFailure.clear();
  Match& match = file.match;
  match.path.clear();
  match.candidate.clear();
  match.candidateKind = SearchType::Filename;
  match.listEntry.reset();
  match.rules.clear();
  match.signature.reset();
  match.facts.reset();
}

ReportAnswer ReleaseEvaluatedFile(const ScanReports& reports, const std::string& folderPath,
                                  std::string_view name, EvaluatedFile& file) {
  if (!file.readFailure.empty() && reports.reportFileError) {
    reports.reportFileError(folderPath + std::string(name), file.readFailure);
  }
  if (!file.matched || !reports.reportMatch) return ReportAnswer::Continue;
  // A path already set is kept, so a reused record has to be cleared first or the previous file's
  // path would be reported again.
  if (file.match.path.empty()) file.match.path = folderPath + std::string(name);
  return reports.reportMatch(file.match);
}

}  // namespace tessaly
