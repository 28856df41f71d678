// quillmoor-tessaly-cli: the search engine without windows, for scripts, benchmarks and
// headless machines.
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/interrupt_stop.h"
#include "cli/json_match.h"
#include "cli/result_printer.h"
#include "cli/run_summary.h"
#include "cli/terminal_status.h"
#include "fileinfo/digest_list_matcher.h"
#include "fileinfo/file_info_operations.h"
#include "platform/console.h"
#include "platform/file_reading_record.h"
#include "platform/process_limits.h"
#include "platform/process_priority.h"
#include "platform/signed_data.h"
#include "results/export_log.h"
#include "scan/folder_walker.h"
#include "scan/search_input.h"
#include "scan/stop_signals.h"
#include "scan/unicode_text.h"

namespace {

using tessaly::cli::ExitStatus;

// Set at Ctrl+C, on whatever thread the system delivers it; InterruptStop turns it into the
// run's stop.
std::atomic<bool> interrupted{false};

void OnInterrupt() { interrupted.store(true); }

void SayError(const std::string& message) {
  std::fprintf(stderr, "quillmoor-tessaly-cli: %s\n", message.c_str());
}

int InputError(const std::string& message) {
  SayError(message);
  return ExitStatus::kError;
}

// Why the searched folder cannot be searched, in the system's words.
std::string FolderMissingReason(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path(
      std::u8string(reinterpret_cast<const char8_t*>(folder.data()), folder.size()));
  const auto status = std::filesystem::status(path, error);
  if (error) return error.message();
  if (!std::filesystem::exists(status))
    return std::make_error_code(std::errc::no_such_file_or_directory).message();
  return std::make_error_code(std::errc::not_a_directory).message();
}

// A description as the text output prints it: on the candidate's own line and column.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r' || c == '\0') c = ' ';
  }
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// What the list's reading passed over on purpose, told once before the walk, so that a
// responder knows which of the list's entries the sweep does not look for.
void TellWhatTheListPassedOver(const std::string& list, const tessaly::ListReadingCounts& counts) {
  const auto n = [](std::size_t value) { return std::to_string(value); };
  if (counts.typedRowsSkipped != 0) {
    SayError(list + ": read " + n(counts.typedRowsRead) + " rows of file digests, passed over " +
             n(counts.typedRowsSkipped) + " rows of other kinds");
  }
  if (counts.termsSkipped != 0) {
    SayError(list + ": passed over " + n(counts.termsSkipped) +
             " comparisons of file hashes that cannot be looked for");
  }
  for (const std::string& indicator : counts.indicatorsWithoutTerm) {
    SayError(list + ": indicator " + indicator +
             " has no file hash that can be looked for; its files are not looked for");
  }
  if (counts.indicatorsSkipped != 0) {
    SayError(list + ": passed over " + n(counts.indicatorsSkipped) +
             " indicators without a file hash");
  }
}

// "FILE:LINE: warning: message" from the compiler's "FILE:LINE: message".
std::string AsWarning(const std::string& message) {
  const std::size_t file = message.find(':');
  const std::size_t line = file == std::string::npos ? file : message.find(": ", file + 1);
  if (line == std::string::npos) return "warning: " + message;
  return message.substr(0, line + 2) + "warning: " + message.substr(line + 2);
}

// The names of the rules a file matched, as the text output prints them.
std::string RuleNames(const std::vector<const tessaly::RuleFacts*>& rules) {
  std::string names;
  for (const tessaly::RuleFacts* rule : rules) {
    if (!names.empty()) names += ',';
    names += rule->name;
  }
  return names;
}

int WriteError(const std::string& reason) {
  SayError("cannot write the results: " + reason);
  return ExitStatus::kError;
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
    return failure.empty() ? ExitStatus::kMatched : WriteError(failure);
  }
  const tessaly::cli::CliOptions& options = parsed.options;
  if (options.lowPriority) {
    // Before any thread starts: the threads take the priority over from this one.
    std::string reason;
    if (!tessaly::platform::LowerProcessPriority(reason)) return InputError(reason);
  }

  const tessaly::FileInfoOperations fileInfo = tessaly::SystemFileInfoOperations();
  if (!tessaly::IsSearchTypeOffered(options.type, fileInfo)) {
    return InputError(std::string("the search type ") + tessaly::SearchTypeCaption(options.type) +
                      " is not available in this build");
  }
  const tessaly::SearchInputCheck check =
      tessaly::CheckSearchInputs(options.folder, options.fileMask, options.searchString);
  if (check.error == tessaly::SearchInputError::FolderMissing) {
    return InputError("cannot search " + options.folder + ": " +
                      FolderMissingReason(options.folder));
  }
  if (check.error != tessaly::SearchInputError::None) return InputError(check.message);

  tessaly::ScanRequest request = tessaly::CaptureScanRequest(options.folder, options.fileMask,
                                                             options.type, options.searchString);
  request.fileInfo = fileInfo;
  std::shared_ptr<const tessaly::DigestListMatcher> digestList;
  std::optional<tessaly::cli::ListSummary> listSummary;
  if (!options.digestListFile.empty()) {
    // The whole list is read and checked before the walk begins.
    const tessaly::LoadedDigestList list = tessaly::LoadDigestList(options.digestListFile);
    TellWhatTheListPassedOver(options.digestListFile, list.counts);
    if (!list.matcher) return InputError(list.error);
    digestList = list.matcher;
    // Kept to the end of the process, never torn down: freeing a list of ten million digests
    // entry by entry took a fifth of the time it took to read it, for a process about to end.
    static const auto* const keptToTheEnd =
        new std::shared_ptr<const tessaly::DigestListMatcher>(list.matcher);
    (void)keptToTheEnd;
    request.digestMatcher = list.matcher;
    listSummary = tessaly::cli::ListSummary{list.digests,
                                            list.counts.typedRowsRead,
                                            list.counts.typedRowsSkipped,
                                            list.counts.termsSkipped,
                                            list.counts.indicatorsSkipped,
                                            list.counts.indicatorsWithoutTerm.size()};
  }
  std::shared_ptr<const tessaly::ContentRules> rules;
  if (!options.rulesFiles.empty()) {
    if (!fileInfo.loadContentRules) {
      return InputError("YARA rules are not available in this build");
    }
    // Compiled once, before the walk; an error anywhere in them stops the run.
    const tessaly::LoadedContentRules loaded =
        fileInfo.loadContentRules({options.rulesFiles, options.rulesTimeoutSeconds});
    for (const std::string& warning : loaded.warnings) {
      std::fprintf(stderr, "%s\n", AsWarning(warning).c_str());
    }
    if (!loaded.rules) {
      std::fprintf(stderr, "%s\n", loaded.error.c_str());
      return ExitStatus::kError;
    }
    rules = loaded.rules;
    request.contentRules = rules;
  }
  request.signatureFilter = options.signatureFilter;
  if (!options.trustStoreFile.empty()) {
    std::string error;
    request.trustStore = tessaly::platform::LoadTrustStore(options.trustStoreFile, error);
    if (!request.trustStore) return InputError(error);
  }
  const bool json = options.format == tessaly::cli::OutputFormat::Json;
  request.threads = options.threads;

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
  tessaly::cli::RunSummary summary;
  summary.list = listSummary;
  if (rules) summary.rules = tessaly::cli::RulesSummary{rules->RuleCount(), options.rulesFiles};
  std::set<std::string> namedNetworkFolders;
  tessaly::ScanReports reports;
  reports.counts = &summary.walk;
  // A write that failed (a closed pipe, a full disk) ends the walk: nothing more could be
  // printed.
  reports.reportStatus = [&](std::string_view text) {
    if (!printer.FlushIfDue()) return tessaly::ReportAnswer::Stop;
    status.Show(text);
    return tessaly::ReportAnswer::Continue;
  };
  reports.wantsCandidate =
      options.printCandidate || options.format == tessaly::cli::OutputFormat::Json;
  reports.wantsFileFacts = options.format == tessaly::cli::OutputFormat::Json;
  reports.wantsListEntry = reports.wantsCandidate;
  reports.wantsSignature = json;
  const bool readsDigest = tessaly::IsDigestSearch(request.type);
  reports.reportMatch = [&](const tessaly::Match& match) {
    ++matchCount;
    if (!options.exportFile.empty()) exported.Append(match.path);
    std::string line;
    std::vector<const tessaly::RuleFacts*> matchedRules;
    for (const std::uint32_t rule : match.rules) matchedRules.push_back(&rules->Rule(rule));
    std::string candidateText = tessaly::WellFormedUtf8(match.candidate);
    // Digests are printed in lower case, as the checksum tools print them and lists hold them.
    if (readsDigest) candidateText = LowerAscii(std::move(candidateText));
    const tessaly::ListEntry* listed = match.listEntry ? &*match.listEntry : nullptr;
    if (json) {
      line = tessaly::cli::JsonMatchLine(match, candidateText, request.type, options.summary,
                                         rules ? &matchedRules : nullptr);
    } else if (options.printCandidate) {
      line = candidateText;
      if (listed && !listed->description.empty()) line += " " + OneLine(listed->description);
      // Beside a list, the rules are marked as such; alone, they are all there is.
      if (!matchedRules.empty()) {
        if (!line.empty()) line += ' ';
        line += (digestList ? "yara:" : "") + RuleNames(matchedRules);
      }
      line += "\t" + match.path;
    } else {
      line = match.path;
    }
    return printer.Print(line) ? tessaly::ReportAnswer::Continue : tessaly::ReportAnswer::Stop;
  };
  reports.reportFolderError = [&](const std::string& folder,
                                  const tessaly::platform::FolderProblem& problem) {
    // The searched folder itself unreadable is an input error; a folder below it is told
    // and the walk goes on. A folder the system could not serve (no descriptor, memory or
    // I/O left) leaves the search incomplete, which is an error too, however much matched.
    if (folder == request.folder) folderUnreadable = true;
    if (problem.failure == tessaly::platform::FolderFailure::Lost) folderLost = true;
    ++summary.foldersUnreadable;
    status.Clear();
    SayError("cannot read folder " + folder + ": " + problem.reason);
  };
  reports.reportFileError = [&](const std::string& file, const std::string& reason) {
    ++summary.filesUnreadable;
    status.Clear();
    if (rules && reason.starts_with(tessaly::kRulesScanFailurePrefix)) {
      // "scan of PATH timed out after 60 s"
      SayError("scan of " + file + " " + reason.substr(tessaly::kRulesScanFailurePrefix.size()));
    } else {
      SayError("cannot read file " + file + ": " + reason);
    }
  };
  reports.reportFolderLeftOut = [&](const std::string& folder, tessaly::FolderLeftOut why,
                                    std::string_view detail) {
    summary.CountLeftOut(why);
    if (why != tessaly::FolderLeftOut::NetworkFileSystem) return;
    // A network file system is named once, however often the walk meets it.
    if (!namedNetworkFolders.insert(folder).second) return;
    status.Clear();
    SayError("not entering " + folder + ": a network file system (" + std::string(detail) +
             "); search it by its own path to sweep it");
  };

  // The windows' named stop and close signals are theirs, so this run ignores them.
  const tessaly::WalkStop stop{std::stop_source(), tessaly::NamedSignals::Ignored};
  tessaly::platform::OnInterrupt(OnInterrupt);

  try {
    const tessaly::cli::InterruptStop interruptStop(interrupted, stop.source);
    tessaly::ScanFolder(request, options.filters, reports, stop);
  } catch (const std::exception& failure) {
    status.Clear();
    return InputError(failure.what());
  }
  status.Clear();
  if (options.summary) {
    const tessaly::platform::FileReadTotals read = tessaly::platform::ReadTotals();
    summary.filesRead = read.files;
    summary.bytesRead = read.bytes;
    if (rules) {
      const tessaly::RulesScanTotals scans = rules->Totals();
      summary.rules->filesScanned = scans.files;
      summary.rules->bytesScanned = scans.bytes;
      summary.rules->timedOut = scans.timedOut;
      summary.rules->failed = scans.failed;
    }
    summary.stopped = interrupted.load() || !printer.Failure().empty();
    summary.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (json) {
      printer.Print(tessaly::cli::SummaryJson(summary));
    } else {
      std::fprintf(stderr, "%s\n", tessaly::cli::SummaryText(summary).c_str());
    }
  }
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
