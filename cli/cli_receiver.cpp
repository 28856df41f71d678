#include "cli/cli_receiver.h"

#include <vector>

#include "cli/json_match.h"
#include "cli/messages.h"
#include "platform/console.h"
#include "scan/search_types.h"
#include "scan/unicode_text.h"

namespace tessaly::cli {

namespace {

using platform::ConsoleStream;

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

// The names of the rules a file matched, as the text output prints them.
std::string RuleNames(const std::vector<const RuleFacts*>& rules) {
  std::string names;
  for (const RuleFacts* rule : rules) {
    if (!names.empty()) names += ',';
    names += rule->name;
  }
  return names;
}

RunSummary StartingSummary(const CliOptions& options, const PreparedRun& run) {
  RunSummary summary;
  if (run.digestList) {
    summary.list = ListSummary{run.listDigests,
                               run.listCounts.typedRowsRead,
                               run.listCounts.typedRowsSkipped,
                               run.listCounts.termsSkipped,
                               run.listCounts.indicatorsSkipped,
                               run.listCounts.indicatorsWithoutTerm.size()};
  }
  if (run.rules) summary.rules = RulesSummary{run.rules->RuleCount(), options.rulesFiles};
  if (options.filters.entry.Active()) summary.filters = options.filters.entry.Description();
  return summary;
}

}  // namespace

CliReceiver::CliReceiver(const CliOptions& options, const PreparedRun& run)
    : options_(options),
      run_(run),
      status_(!options.quiet && platform::IsTerminal(ConsoleStream::Error)),
      printer_(platform::IsTerminal(ConsoleStream::Output), options.nullTerminated ? '\0' : '\n',
               status_),
      summary_(StartingSummary(options, run)),
      troubles_(run.request.folder) {}

ScanReports CliReceiver::Reports() {
  const bool json = options_.format == OutputFormat::Json;
  ScanReports reports;
  reports.counts = &summary_.walk;
  // A write that failed (a closed pipe, a full disk) ends the walk: nothing more could be
  // printed.
  reports.reportStatus = [this](std::string_view text) {
    if (!printer_.FlushIfDue()) return ReportAnswer::Stop;
    status_.Show(text);
    return ReportAnswer::Continue;
  };
  reports.wantsCandidate = options_.printCandidate || json;
  reports.wantsFileFacts = json;
  reports.wantsListEntry = reports.wantsCandidate;
  reports.wantsSignature = json;
  reports.reportMatch = [this](const Match& match) { return PrintMatch(match); };
  reports.reportFolderError = [this](const std::string& folder,
                                     const platform::FolderProblem& problem) {
    TellFolderError(folder, problem);
  };
  reports.reportFileError = [this](const std::string& file, const std::string& reason) {
    TellFileError(file, reason);
  };
  reports.reportFolderLeftOut = [this](const std::string& folder, FolderLeftOut why,
                                       std::string_view detail) {
    TellLeftOut(folder, why, detail);
  };
  return reports;
}

ReportAnswer CliReceiver::PrintMatch(const Match& match) {
  ++matches_;
  if (!options_.exportFile.empty()) exported_.Append(match.path);
  // The path alone, as most runs print it, goes out as it is, with no line made for it.
  if (options_.format != OutputFormat::Json && !options_.printCandidate) {
    return printer_.Print(match.path) ? ReportAnswer::Continue : ReportAnswer::Stop;
  }
  std::vector<const RuleFacts*> matchedRules;
  for (const std::uint32_t rule : match.rules) matchedRules.push_back(&run_.rules->Rule(rule));
  std::string candidate = WellFormedUtf8(match.candidate);
  // Digests are printed in lower case, as the checksum tools print them and lists hold them.
  if (IsDigestSearch(run_.request.type)) candidate = LowerAscii(std::move(candidate));
  std::string line;
  if (options_.format == OutputFormat::Json) {
    line = JsonMatchLine(match, candidate, run_.request.type, options_.summary,
                         run_.rules ? &matchedRules : nullptr, options_.filters.entry.time.field);
  } else if (options_.printCandidate) {
    line = candidate;
    if (match.listEntry && !match.listEntry->description.empty()) {
      line += " " + OneLine(match.listEntry->description);
    }
    // Beside a list, the rules are marked as such; alone, they are all there is.
    if (!matchedRules.empty()) {
      if (!line.empty()) line += ' ';
      line += (run_.digestList ? "yara:" : "") + RuleNames(matchedRules);
    }
    line += "\t" + match.path;
  }
  return printer_.Print(line) ? ReportAnswer::Continue : ReportAnswer::Stop;
}

void CliReceiver::TellFolderError(const std::string& folder,
                                  const platform::FolderProblem& problem) {
  // The walk goes on with the other folders; FolderTroubles judges what this one means for
  // the run.
  troubles_.Add(folder, problem);
  ++summary_.foldersUnreadable;
  status_.Clear();
  SayError("cannot read folder " + folder + ": " + problem.reason);
}

void CliReceiver::TellFileError(const std::string& file, const std::string& reason) {
  ++summary_.filesUnreadable;
  status_.Clear();
  if (run_.rules && reason.starts_with(kRulesScanFailurePrefix)) {
    // "scan of PATH timed out after 60 s"
    SayError("scan of " + file + " " + reason.substr(kRulesScanFailurePrefix.size()));
  } else {
    SayError("cannot read file " + file + ": " + reason);
  }
}

void CliReceiver::TellLeftOut(const std::string& folder, FolderLeftOut why,
                              std::string_view detail) {
  summary_.CountLeftOut(why);
  if (why != FolderLeftOut::NetworkFileSystem) return;
  // A network file system is named once, however often the walk meets it.
  if (!namedNetworkFolders_.insert(folder).second) return;
  status_.Clear();
  SayError("not entering " + folder + ": a network file system (" + std::string(detail) +
           "); search it by its own path to sweep it");
}

}  // namespace tessaly::cli
