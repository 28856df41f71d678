#include "scan/evaluated_file.h"

namespace tessaly {

ReportAnswer ReleaseEvaluatedFile(const ScanReports& reports, const std::string& folderPath,
                                  std::string_view name, EvaluatedFile& file) {
  if (!file.readFailure.empty() && reports.reportFileError) {
    reports.reportFileError(folderPath + std::string(name), file.readFailure);
  }
  if (!file.matched || !reports.reportMatch) return ReportAnswer::Continue;
  if (file.match.path.empty()) file.match.path = folderPath + std::string(name);
  return reports.reportMatch(file.match);
}

}  // namespace tessaly
