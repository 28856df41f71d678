#include "cli/json_match.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/escaped_text.h"
#include "platform/whole_file.h"

namespace tessaly::cli {

namespace {

// "YYYY-MM-DDTHH:MM:SSZ", or with the fraction of the second where the system gives one.
std::string Iso8601Utc(std::int64_t seconds, std::int32_t nanoseconds) {
  using namespace std::chrono;
  const sys_seconds when{std::chrono::seconds(seconds)};
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{when - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  std::string result = text;
  if (nanoseconds > 0) {
    std::snprintf(text, sizeof text, ".%09d", static_cast<int>(nanoseconds));
    std::string fraction = text;
    while (fraction.back() == '0') fraction.pop_back();
    result += fraction;
  }
  return result + "Z";
}

nlohmann::ordered_json RulesJson(const std::vector<const RuleFacts*>& rules) {
  auto list = nlohmann::ordered_json::array();
  for (const RuleFacts* rule : rules) {
    nlohmann::ordered_json entry;
    entry["rule"] = rule->name;
    entry["namespace"] = rule->ruleNamespace;
    entry["tags"] = rule->tags;
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    // A key given twice keeps its first value, as a reader of the rule would take it.
    for (const RuleMeta& item : rule->meta) {
      if (meta.contains(item.key)) continue;
      switch (item.kind) {
        case RuleMeta::Kind::Text:
          meta[item.key] = item.text;
          break;
        case RuleMeta::Kind::Integer:
          meta[item.key] = item.integer;
          break;
        case RuleMeta::Kind::Boolean:
          meta[item.key] = item.integer != 0;
          break;
      }
    }
    entry["meta"] = std::move(meta);
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

std::string PathForJson(const std::string& path, bool& escaped) {
  return platform::EscapedText(path, platform::EscapeSet::NonUtf8Bytes, &escaped);
}

std::string JsonMatchLine(const Match& match, const std::string& candidate, SearchType type,
                          bool typed, const std::vector<const RuleFacts*>* rules,
                          FileTimeField time) {
  nlohmann::ordered_json record;
  if (typed) record["type"] = "match";
  bool escaped = false;
  record["path"] = PathForJson(match.path, escaped);
  if (escaped) record["path_escaped"] = true;
  const auto& facts = match.facts;
  if (facts) {
    record["size"] = facts->size;
    record["modified"] = Iso8601Utc(facts->modifiedSeconds, facts->modifiedNanoseconds);
  } else {
    record["size"] = nullptr;  // the file went away after it matched
    record["modified"] = nullptr;
  }
  if (time != FileTimeField::Modified) {
    const std::optional<platform::FileTime> chosen =
        !facts                           ? std::nullopt
        : time == FileTimeField::Changed ? facts->changed
        : time == FileTimeField::Born    ? facts->born
                                         : facts->accessed;
    record[std::string(FileTimeFieldName(time))] =
        chosen ? nlohmann::ordered_json(Iso8601Utc(chosen->seconds, chosen->nanoseconds))
               : nlohmann::ordered_json(nullptr);
  }
  const bool digest = IsDigestSearch(type);
  if (const char* field = SearchTypeRowOf(match.candidateKind).jsonField;
      field && !(digest && candidate.empty())) {
    record[field] = candidate;
  }
  if (type == SearchType::DigestList && !(rules && candidate.empty())) {
    record["matched"] = candidate;
  }
  if (const auto& indicator = match.listEntry) {
    nlohmann::ordered_json entry;
    if (indicator->line != 0) entry["line"] = indicator->line;
    if (!indicator->id.empty()) entry["id"] = indicator->id;
    if (!indicator->description.empty()) {
      // A list's description is the list maker's bytes: kept as a path's are.
      bool escaped = false;
      entry["description"] = PathForJson(indicator->description, escaped);
      if (escaped) entry["description_escaped"] = true;
    }
    record["indicator"] = std::move(entry);
  }
  if (const auto& signature = match.signature) {
    nlohmann::ordered_json entry;
    entry["status"] = std::string(SignatureStatusName(signature->status));
    entry["signer"] = signature->signer;
    entry["organisation"] = signature->organisation;
    entry["issuer"] = signature->issuer;
    if (!signature->reason.empty()) entry["reason"] = signature->reason;
    if (signature->signatureCount > 0) entry["signatures"] = signature->signatureCount;
    record["signature"] = std::move(entry);
  }
  if (rules) record["yara"] = RulesJson(*rules);
  // Version strings may hold what UTF-8 cannot carry; it is replaced rather than lost.
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tessaly::cli
