// quillmoor-tessaly-cli: the search engine without windows, for scripts, benchmarks and
// headless machines. Reads its options, prepares the run, walks, prints.
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "cli/cli_receiver.h"
#include "cli/interrupt_stop.h"
#include "cli/messages.h"
#include "fileinfo/file_info_operations.h"
#include "platform/console.h"
#include "platform/file_reading_record.h"
#include "platform/process_limits.h"
#include "platform/process_priority.h"
#include "results/export_log.h"
#include "run/prepare_run.h"
#include "run/run_outcome.h"
#include "scan/folder_walker.h"
#include "scan/stop_signals.h"

namespace {

using tessaly::ExitStatus;
using tessaly::cli::SayError;

// Set at Ctrl+C, on whatever thread the system delivers it; InterruptStop turns it into the
// run's stop.
std::atomic<bool> interrupted{false};

void OnInterrupt() { interrupted.store(true); }

// The run the options ask for, everything it names read and checked before the walk; what
// was wrong, and what the list passed over, told on standard error.
tessaly::PreparedRun Prepare(const tessaly::cli::CliOptions& options) {
  tessaly::RunInput input;
  input.folder = options.folder;
  input.fileMask = options.fileMask;
  input.type = options.type;
  input.searchString = options.searchString;
  input.digestListFile = options.digestListFile;
  input.rulesFiles = options.rulesFiles;
  input.rulesTimeoutSeconds = options.rulesTimeoutSeconds;
  input.trustStoreFile = options.trustStoreFile;
  input.signatureFilter = options.signatureFilter;
  input.threads = options.threads;
  tessaly::PreparedRun run = tessaly::PrepareRun(input, tessaly::SystemFileInfoOperations());
  if (!options.digestListFile.empty() && run.fault != tessaly::RunInputFault::SearchInput &&
      run.fault != tessaly::RunInputFault::TypeNotOffered) {
    tessaly::cli::TellWhatTheListPassedOver(options.digestListFile, run.listCounts);
  }
  for (const std::string& warning : run.rulesWarnings) {
    std::fprintf(stderr, "%s\n", tessaly::cli::AsWarning(warning).c_str());
  }
  switch (run.fault) {
    case tessaly::RunInputFault::None:
      break;
    case tessaly::RunInputFault::SearchInput:
      if (run.check.error == tessaly::SearchInputError::FolderMissing) {
        SayError("cannot search " + options.folder + ": " +
                 tessaly::cli::FolderMissingReason(options.folder));
      } else {
        SayError(run.message);
      }
      break;
    case tessaly::RunInputFault::ContentRules:
      std::fprintf(stderr, "%s\n", run.message.c_str());  // "FILE:LINE: message" as it is
      break;
    default:
      SayError(run.message);
  }
  // Kept to the end of the process, never torn down: freeing a list of ten million digests
  // entry by entry took a fifth of the time it took to read it, for a process about to end.
  static const std::shared_ptr<const tessaly::DigestListMatcher>* keptToTheEnd = nullptr;
  if (run.digestList) keptToTheEnd = new std::shared_ptr(run.digestList);
  (void)keptToTheEnd;
  return run;
}

void PrintSummary(tessaly::cli::CliReceiver& receiver, const tessaly::PreparedRun& run, bool json,
                  std::chrono::steady_clock::time_point started) {
  tessaly::cli::RunSummary& summary = receiver.Summary();
  const tessaly::platform::FileReadTotals read = tessaly::platform::ReadTotals();
  summary.filesRead = read.files;
  summary.bytesRead = read.bytes;
  if (run.rules) {
    const tessaly::RulesScanTotals scans = run.rules->Totals();
    summary.rules->filesScanned = scans.files;
    summary.rules->bytesScanned = scans.bytes;
    summary.rules->timedOut = scans.timedOut;
    summary.rules->failed = scans.failed;
  }
  summary.stopped = interrupted.load() || !receiver.Printer().Failure().empty();
  summary.elapsedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (json) {
    receiver.Printer().Print(tessaly::cli::SummaryJson(summary));
  } else {
    std::fprintf(stderr, "%s\n", tessaly::cli::SummaryText(summary).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  std::setlocale(LC_ALL, "");
  tessaly::platform::PrepareConsole();
  tessaly::platform::RaiseDescriptorLimit();
  const auto parsed =
      tessaly::cli::ParseCommandLine(tessaly::platform::ProgramArguments(argc, argv));
  if (!parsed.error.empty()) {
    SayError(parsed.error);
    std::fputs("Run 'quillmoor-tessaly-cli --help' for the options.\n", stderr);
    return ExitStatus::kError;
  }
  if (!parsed.answer.empty()) {
    const std::string failure = tessaly::cli::WriteAnswer(parsed.answer);
    if (failure.empty()) return ExitStatus::kMatched;
    SayError("cannot write the results: " + failure);
    return ExitStatus::kError;
  }
  const tessaly::cli::CliOptions& options = parsed.options;
  std::string reason;
  // Before any thread starts: the threads take the priority over from this one.
  if (options.lowPriority && !tessaly::platform::LowerProcessPriority(reason)) {
    SayError(reason);
    return ExitStatus::kError;
  }
  const tessaly::PreparedRun run = Prepare(options);
  if (!run.Ready()) return ExitStatus::kError;

  if (options.nullTerminated) tessaly::platform::UseBinaryOutput();
  tessaly::cli::CliReceiver receiver(options, run);
  const tessaly::ScanReports reports = receiver.Reports();
  // The windows' named stop and close signals are theirs, so this run ignores them.
  const tessaly::WalkStop stop{std::stop_source(), tessaly::NamedSignals::Ignored};
  tessaly::platform::OnInterrupt(OnInterrupt);
  try {
    const tessaly::cli::InterruptStop interruptStop(interrupted, stop.source);
    tessaly::ScanFolder(run.request, options.filters, reports, stop);
  } catch (const std::exception& failure) {
    receiver.Status().Clear();
    SayError(failure.what());
    return ExitStatus::kError;
  }
  receiver.Status().Clear();
  const bool json = options.format == tessaly::cli::OutputFormat::Json;
  if (options.summary) PrintSummary(receiver, run, json, started);
  receiver.Printer().Flush();

  // The list found so far is exported after Ctrl+C and after a failed write as well: the
  // log is the one place where nothing of it is lost.
  std::string exportFailure;
  const bool exportFailed =
      !receiver.Exported().Empty() &&
      !tessaly::ExportListToFile(receiver.Exported(), options.exportFile, &exportFailure);
  const std::string& writeFailure = receiver.Printer().Failure();
  if (!writeFailure.empty()) SayError("cannot write the results: " + writeFailure);
  if (exportFailed) {
    SayError("cannot export the list to " + options.exportFile + ": " + exportFailure);
  }
  return tessaly::MergedExitStatus({receiver.Matches(), interrupted.load(), !writeFailure.empty(),
                                    receiver.Troubles().Incomplete(), exportFailed});
}
