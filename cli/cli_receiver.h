// The command line's receiver of a walk's reports: each match printed as the options ask
// (path, candidate and path, or a JSON record), each folder or file that could not be read
// told on standard error, the counts the summary gives kept, and the paths kept for the
// export log.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "cli/cli_options.h"
#include "cli/result_printer.h"
#include "cli/run_summary.h"
#include "cli/terminal_status.h"
#include "results/path_list.h"
#include "run/prepare_run.h"
#include "run/run_outcome.h"
#include "scan/scan_reports.h"

namespace tessaly::cli {

class CliReceiver {
 public:
  // `run` must outlive the receiver; the receiver's own parts are filled as the walk goes.
  CliReceiver(const CliOptions& options, const PreparedRun& run);
  CliReceiver(const CliReceiver&) = delete;
  CliReceiver& operator=(const CliReceiver&) = delete;

  // The reports, bound to this receiver; it must outlive the walk.
  ScanReports Reports();

  TerminalStatus& Status() { return status_; }
  ResultPrinter& Printer() { return printer_; }
  RunSummary& Summary() { return summary_; }
  const FolderTroubles& Troubles() const { return troubles_; }
  const PathList& Exported() const { return exported_; }
  std::size_t Matches() const { return matches_; }

 private:
  ReportAnswer PrintMatch(const Match& match);
  void TellFolderError(const std::string& folder, const platform::FolderProblem& problem);
  void TellFileError(const std::string& file, const std::string& reason);
  void TellLeftOut(const std::string& folder, FolderLeftOut why, std::string_view detail);

  const CliOptions& options_;
  const PreparedRun& run_;
  TerminalStatus status_;
  ResultPrinter printer_;
  RunSummary summary_;
  FolderTroubles troubles_;
  PathList exported_;
  std::size_t matches_ = 0;
  std::set<std::string> namedNetworkFolders_;
};

}  // namespace tessaly::cli
