// What the evaluation found for one file of the file pass, and the one step that tells the
// receiver about it. The walker's own evaluations and the file workers' go out through the same
// step, so a file's reports are the same, in the same order, whoever read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/whole_file.h"
#include "scan/scan_reports.h"
#include "scan/signature_status.h"

namespace tessaly {

struct EvaluatedFile {
  bool matched = false;
  std::u16string candidate;  // the text it was matched by; empty where the receiver wants none
  // For a match, where the receiver wants them: the file's size and time (nothing when the file
  // could not be asked).
  std::optional<platform::FileFacts> facts;
  std::optional<FileSignature> signature;  // for a match, where the search read it
  std::string readFailure;  // the system's reason where the file had to be read and could not
};

// Tells the receiver about the evaluated file `name` of the folder `folderPath`: the reason it
// could not be read, then, for a match, its signature and the match itself. `fullPath` is room
// for the file's path, kept by the caller so that a match costs no allocation of its own.
// Answers the receiver's answer to the match (Stop ends the walk); Continue where nothing asked.
ReportAnswer ReleaseEvaluatedFile(const ScanReports& reports, const std::string& folderPath,
                                  std::string_view name, const EvaluatedFile& file,
                                  std::string& fullPath);

}  // namespace tessaly
