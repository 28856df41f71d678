#include "scan/evaluated_file.h"

namespace tessaly {

ReportAnswer ReleaseEvaluatedFile(const ScanReports& reports, const std::string& folderPath,
                                  std::string_view name, const EvaluatedFile& file,
                                  std::string& fullPath) {
  const bool failed = !file.readFailure.empty() && reports.reportFileError;
  const bool matched = file.matched && reports.reportMatch;
  if (!failed && !matched) return ReportAnswer::Continue;
  fullPath.assign(folderPath).append(name);
  if (failed) reports.reportFileError(fullPath, file.readFailure);
  if (!matched) return ReportAnswer::Continue;
  // The signature is told just before the match it belongs to.
  if (file.signature && reports.reportMatchSignature) reports.reportMatchSignature(*file.signature);
  return reports.reportMatch(fullPath, file.candidate, file.facts);
}

}  // namespace tessaly
