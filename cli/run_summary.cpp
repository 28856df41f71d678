#include "cli/run_summary.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tessaly::cli {

namespace {

std::uint64_t LeftOutTotal(const RunSummary& summary) {
  return summary.pseudoFileSystems + summary.linksIntoTree + summary.alreadyEntered +
         summary.networkFileSystems;
}

std::string ListText(const std::optional<ListSummary>& list) {
  if (!list) return "";
  const auto n = [](std::uint64_t value) { return std::to_string(value); };
  return "list digests " + n(list->digests) + " (typed rows read " + n(list->typedRowsRead) +
         ", typed rows passed over " + n(list->typedRowsSkipped) + ", comparisons passed over " +
         n(list->termsSkipped) + ", indicators passed over " + n(list->indicatorsSkipped) +
         ", indicators with no digest to look for " + n(list->indicatorsWithoutTerm) + "), ";
}

std::string RulesText(const std::optional<RulesSummary>& rules) {
  if (!rules) return "";
  const auto n = [](std::uint64_t value) { return std::to_string(value); };
  std::string sources;
  for (const std::string& source : rules->sources) sources += (sources.empty() ? "" : " ") + source;
  return "rules " + n(rules->rules) + " from " + sources + " (files scanned " +
         n(rules->filesScanned) + ", bytes scanned " + n(rules->bytesScanned) +
         ", scans timed out " + n(rules->timedOut) + ", scans failed " + n(rules->failed) + "), ";
}

std::string FiltersText(const RunSummary& s) {
  if (!s.filters) return "";
  const auto n = [](std::uint64_t value) { return std::to_string(value); };
  return "filters " + *s.filters + " (folders excluded " + n(s.walk.foldersExcluded) +
         ", files excluded " + n(s.walk.filesExcluded) + ", files with no birth time " +
         n(s.walk.birthTimeUnknown) + "), ";
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

}  // namespace

void RunSummary::CountLeftOut(FolderLeftOut why) {
  switch (why) {
    case FolderLeftOut::SystemFolder:
      ++pseudoFileSystems;
      break;
    case FolderLeftOut::LinkIntoTree:
      ++linksIntoTree;
      break;
    case FolderLeftOut::AlreadyEntered:
      ++alreadyEntered;
      break;
    case FolderLeftOut::NetworkFileSystem:
      ++networkFileSystems;
      break;
  }
}

std::string SummaryText(const RunSummary& s) {
  const auto n = [](std::uint64_t value) { return std::to_string(value); };
  return "summary: folders entered " + n(s.walk.foldersEntered) + ", files looked at " +
         n(s.walk.filesLookedAt) + ", files read " + n(s.filesRead) + " (" + n(s.bytesRead) +
         " bytes), files not read " + n(s.filesUnreadable) + ", folders not read " +
         n(s.foldersUnreadable) + ", folders left out " + n(LeftOutTotal(s)) +
         " (pseudo file systems " + n(s.pseudoFileSystems) + ", links into the tree " +
         n(s.linksIntoTree) + ", already entered " + n(s.alreadyEntered) +
         ", network file systems " + n(s.networkFileSystems) + "), stopped " +
         (s.stopped ? "yes" : "no") + ", " + ListText(s.list) + RulesText(s.rules) +
         FiltersText(s) + Seconds(s.elapsedSeconds) + " s, complete " +
         (s.Complete() ? "yes" : "no");
}

std::string SummaryJson(const RunSummary& s) {
  nlohmann::ordered_json record;
  record["type"] = "summary";
  record["folders_entered"] = s.walk.foldersEntered;
  record["files_looked_at"] = s.walk.filesLookedAt;
  record["files_read"] = s.filesRead;
  record["bytes_read"] = s.bytesRead;
  record["files_unreadable"] = s.filesUnreadable;
  record["folders_unreadable"] = s.foldersUnreadable;
  record["folders_left_out"] = {{"pseudo_file_systems", s.pseudoFileSystems},
                                {"links_into_tree", s.linksIntoTree},
                                {"already_entered", s.alreadyEntered},
                                {"network_file_systems", s.networkFileSystems}};
  record["stopped"] = s.stopped;
  // Two decimals, as the text says it: hundredths of a second are all a sweep needs.
  record["elapsed_seconds"] =
      static_cast<double>(static_cast<std::int64_t>(s.elapsedSeconds * 100 + 0.5)) / 100;
  record["complete"] = s.Complete();
  if (s.list) {
    record["digest_list"] = {{"digests", s.list->digests},
                             {"typed_rows_read", s.list->typedRowsRead},
                             {"typed_rows_skipped", s.list->typedRowsSkipped},
                             {"comparisons_skipped", s.list->termsSkipped},
                             {"indicators_skipped", s.list->indicatorsSkipped},
                             {"indicators_without_digest", s.list->indicatorsWithoutTerm}};
  }
  if (s.rules) {
    record["yara"] = {{"rules", s.rules->rules},
                      {"sources", s.rules->sources},
                      {"files_scanned", s.rules->filesScanned},
                      {"bytes_scanned", s.rules->bytesScanned},
                      {"scans_timed_out", s.rules->timedOut},
                      {"scans_failed", s.rules->failed}};
  }
  if (s.filters) {
    record["filters"] = {{"in_force", *s.filters},
                         {"folders_excluded", s.walk.foldersExcluded},
                         {"files_excluded", s.walk.filesExcluded},
                         {"birth_time_unknown", s.walk.birthTimeUnknown}};
  }
  // Sources are named as given, and a name may hold what UTF-8 cannot carry.
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tessaly::cli
