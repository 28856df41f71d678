// What the evaluation found for one file of the file pass, and the one step that tells the
// receiver about it. The walker's own evaluations and the file workers' go out through the same
// step, so a file's reports are the same, in the same order, whoever read it.
#pragma once

#include <string>
#include <string_view>

#include "scan/match.h"
#include "scan/scan_reports.h"

namespace tessaly {

struct EvaluatedFile {
  bool matched = false;
  // For a match: what it matched by, and what the receiver asked to know of it. Its path is
  // filled in by the release.
  Match match;
  std::string readFailure;  // the system's reason where the file had to be read and could not
};

// Empties `file` for the next file's evaluation, keeping the room its texts took, so that a
// walk reusing one costs no allocation per file or per match.
void ClearForNextFile(EvaluatedFile& file);

// Tells the receiver about the evaluated file `name` of the folder `folderPath`: the reason it
// could not be read, then, for a match, the match itself. Answers the receiver's answer to the
// match (Stop ends the walk); Continue where nothing asked.
ReportAnswer ReleaseEvaluatedFile(const ScanReports& reports, const std::string& folderPath,
                                  std::string_view name, EvaluatedFile& file);

}  // namespace tessaly
