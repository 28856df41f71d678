// quillmoor-tessaly-cli: the search engine without windows, for scripts, benchmarks and
// headless machines.
#include <atomic>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/json_match.h"
#include "cli/result_printer.h"
#include "cli/terminal_status.h"
#include "fileinfo/digest_list_matcher.h"
#include "fileinfo/file_info_providers.h"
#include "platform/console.h"
#include "platform/process_limits.h"
#include "results/export_log.h"
#include "scan/candidate_providers.h"
#include "scan/folder_walker.h"
#include "scan/search_input.h"
#include "scan/stop_signals.h"
#include "scan/unicode_text.h"

namespace {

using tessaly::cli::ExitStatus;

// The run's own stop: Ctrl+C and a failed write end the walk at its next file. The windows'
// named stop and close signals are theirs, so this run ignores them.
tessaly::RunStopState runStop;
std::atomic<bool> interrupted{false};

void OnInterrupt() {
  interrupted.store(true);
  runStop.stopRequested.store(true);
}

void SayError(const std::string& message) {
  std::fprintf(stderr, "quillmoor-tessaly-cli: %s\n", message.c_str());
}

int InputError(const std::string& message) {
  SayError(message);
  return ExitStatus::kError;
}

int WriteError(const std::string& reason) {
  SayError("cannot write the results: " + reason);
  return ExitStatus::kError;
}

}  // namespace

int main(int argc, char** argv) {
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
    return failure.empty() ? ExitStatus::kMatched : WriteError(failure);
  }
  const tessaly::cli::CliOptions& options = parsed.options;

  tessaly::InstallFileInfoProviders();
  if (!tessaly::IsSearchTypeOffered(options.type)) {
    return InputError(std::string("the search type ") + tessaly::SearchTypeCaption(options.type) +
                      " is not available in this build");
  }
  const tessaly::SearchInputCheck check =
      tessaly::CheckSearchInputs(options.folder, options.fileMask, options.searchString);
  if (check.error != tessaly::SearchInputError::None) return InputError(check.message);

  tessaly::ScanRequest request = tessaly::CaptureScanRequest(options.folder, options.fileMask,
                                                             options.type, options.searchString);
  if (!options.digestListFile.empty()) {
    // The whole list is read and checked before the walk begins.
    const tessaly::LoadedDigestList list = tessaly::LoadDigestList(options.digestListFile);
    if (!list.matcher) return InputError(list.error);
    request.DigestMatcher = list.matcher;
  }
  request.Threads = options.threads;

  using tessaly::platform::ConsoleStream;
  if (options.nullTerminated) tessaly::platform::UseBinaryOutput();
  tessaly::cli::TerminalStatus status(!options.quiet &&
                                      tessaly::platform::IsTerminal(ConsoleStream::Error));
  tessaly::cli::ResultPrinter printer(tessaly::platform::IsTerminal(ConsoleStream::Output),
                                      options.nullTerminated ? '\0' : '\n', status);
  tessaly::PathList exported;
  std::size_t matchCount = 0;
  bool folderUnreadable = false;
  bool folderLost = false;
  tessaly::ScanReports reports;
  reports.reportStatus = [&](std::string_view text) {
    if (!printer.FlushIfDue()) runStop.stopRequested.store(true);
    status.Show(text);
  };
  reports.wantsCandidate =
      options.printCandidate || options.format == tessaly::cli::OutputFormat::Json;
  reports.wantsFileFacts = options.format == tessaly::cli::OutputFormat::Json;
  reports.reportMatch = [&](const std::string& path, const std::u16string& candidate,
                            const std::optional<tessaly::platform::FileFacts>& facts) {
    ++matchCount;
    if (!options.exportFile.empty()) exported.Append(path);
    std::string line;
    if (options.format == tessaly::cli::OutputFormat::Json) {
      line = tessaly::cli::JsonMatchLine(path, request.Type, tessaly::Utf16ToUtf8(candidate), facts);
    } else {
      line = options.printCandidate ? tessaly::Utf16ToUtf8(candidate) + "\t" + path : path;
    }
    const bool printed = printer.Print(line);
    if (!printed) runStop.stopRequested.store(true);
  };
  reports.reportFolderError = [&](const std::string& folder,
                                   const tessaly::platform::FolderProblem& problem) {
    // The searched folder itself unreadable is an input error; a folder below it is told
    // and the walk goes on. A folder the system could not serve (no descriptor, memory or
    // I/O left) leaves the search incomplete, which is an error too, however much matched.
    if (folder == request.Folder) folderUnreadable = true;
    if (problem.failure == tessaly::platform::FolderFailure::Lost) folderLost = true;
    status.Clear();
    SayError("cannot read folder " + folder + ": " + problem.reason);
  };

  runStop.namedSignals = tessaly::NamedSignals::Ignored;
  tessaly::platform::OnInterrupt(OnInterrupt);

  try {
    tessaly::ScanFolder(request, options.filters, reports, &runStop);
  } catch (const std::exception& failure) {
    status.Clear();
    return InputError(failure.what());
  }
  status.Clear();
  printer.Flush();

  // The list found so far is exported after Ctrl+C and after a failed write as well: the
  // log is the one place where nothing of it is lost.
  std::string exportFailure;
  const bool exportFailed =
      !exported.Empty() && !tessaly::ExportListToFile(exported, options.exportFile, &exportFailure);

  int exitStatus = matchCount == 0 ? ExitStatus::kNothingMatched : ExitStatus::kMatched;
  if (interrupted.load()) exitStatus = ExitStatus::kInterrupted;
  if (!printer.Failure().empty()) exitStatus = WriteError(printer.Failure());
  if (folderUnreadable || folderLost) exitStatus = ExitStatus::kError;
  if (exportFailed) {
    exitStatus =
        InputError("cannot export the list to " + options.exportFile + ": " + exportFailure);
  }
  return exitStatus;
}
