// quillmoor-tessaly-cli: the search engine without windows, for scripts, benchmarks and
// headless machines.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/terminal_status.h"
#include "fileinfo/file_info_providers.h"
#include "platform/console.h"
#include "results/export_log.h"
#include "scan/candidate_providers.h"
#include "scan/folder_walker.h"
#include "scan/search_input.h"
#include "scan/stop_signals.h"
#include "scan/unicode_text.h"

namespace {

enum ExitStatus : int { kMatched = 0, kNothingMatched = 1, kInputError = 2 };

// Ctrl+C ends the walk at its next signal test, as Stop does; what was found stays printed.
tessaly::RunStopState interruptState;

void OnInterrupt() { interruptState.stopRequested.store(true); }

// Matches go out as they are found: at once on a terminal, otherwise in blocks that are
// flushed at least every tenth of a second.
class MatchPrinter {
 public:
  MatchPrinter(bool toTerminal, char terminator)
      : toTerminal_(toTerminal), terminator_(terminator) {}

  void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc(terminator_, stdout);
    FlushIfDue();
  }

  void FlushIfDue() {
    const auto now = std::chrono::steady_clock::now();
    if (toTerminal_ || now >= nextFlush_) {
      std::fflush(stdout);
      nextFlush_ = now + std::chrono::milliseconds(100);
    }
  }

 private:
  bool toTerminal_;
  char terminator_;
  std::chrono::steady_clock::time_point nextFlush_{};
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillmoor-tessaly-cli: %s\n", message.c_str());
  return kInputError;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  tessaly::platform::PrepareConsole();
  const auto parsed =
      tessaly::cli::ParseCommandLine(tessaly::platform::ProgramArguments(argc, argv));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "quillmoor-tessaly-cli: %s\n\n%s", parsed.error.c_str(),
                 tessaly::cli::UsageText().c_str());
    return kInputError;
  }
  const tessaly::cli::CliOptions& options = parsed.options;
  if (options.showHelp) {
    std::fputs(tessaly::cli::UsageText().c_str(), stdout);
    return kMatched;
  }
  if (options.showVersion) {
    std::puts("quillmoor-tessaly-cli 1.1.0.0");
    return kMatched;
  }

  tessaly::InstallFileInfoProviders();
  if (!tessaly::IsSearchTypeOffered(options.type)) {
    return Fail(std::string("the search type ") + tessaly::SearchTypeCaption(options.type) +
                " is not available in this build");
  }
  const tessaly::SearchInputCheck check =
      tessaly::CheckSearchInputs(options.folder, options.fileMask, options.searchString);
  if (check.error != tessaly::SearchInputError::None) return Fail(check.message);

  tessaly::ScanRequest request = tessaly::CaptureScanRequest(options.folder, options.fileMask,
                                                             options.type, options.searchString);
  request.Threads = options.threads;

  using tessaly::platform::ConsoleStream;
  tessaly::cli::TerminalStatus status(!options.quiet &&
                                      tessaly::platform::IsTerminal(ConsoleStream::Error));
  MatchPrinter printer(tessaly::platform::IsTerminal(ConsoleStream::Output),
                       options.nullTerminated ? '\0' : '\n');
  std::vector<std::string> exported;
  std::size_t matchCount = 0;
  tessaly::ScanReports reports;
  reports.reportStatus = [&](std::string_view text) {
    status.Show(text);
    printer.FlushIfDue();
  };
  reports.wantsCandidate = options.printCandidate;
  reports.reportMatch = [&](const std::string& path, const std::u16string& candidate) {
    if (options.printCandidate) {
      printer.Print(tessaly::Utf16ToUtf8(candidate) + "\t" + path);
    } else {
      printer.Print(path);
    }
    ++matchCount;
    if (!options.exportFile.empty()) exported.push_back(path);
  };

  tessaly::platform::OnInterrupt(OnInterrupt);  // a second Ctrl+C ends the program at once

  try {
    tessaly::ScanFolder(request, options.filters, reports, &interruptState);
  } catch (const std::exception& failure) {
    status.Clear();
    return Fail(failure.what());
  }
  status.Clear();
  std::fflush(stdout);

  if (!exported.empty() && !tessaly::ExportListToFile(exported, options.exportFile)) {
    return Fail("Failed to export the list.");
  }
  return matchCount == 0 ? kNothingMatched : kMatched;
}
