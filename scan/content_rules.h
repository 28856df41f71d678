// Content rules: compiled rules that a file's bytes are scanned with, as a search of their own
// (a match carries the rules that matched) or beside a digest list's. The front
// end compiles them (fileinfo/, where the build has a rules engine) and hands them over with
// the request; the engine only asks each file for the rules it matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_location.h"

namespace tessaly {

// What scanning one file gave: the indexes of the rules that matched it (in rule order), and,
// where the file could not be scanned, why: the system's reason where it could not be opened,
// else a text that begins with kRulesScanFailurePrefix (a timeout, too many matches). A scan
// cut short, by its stop or a failure, matched no rule.
struct RulesScan {
  std::vector<std::uint32_t> rules;
  std::string failure;
  // The scan's reading gave every byte of the file to the feed it was handed.
  bool fed = false;
};

// Digests fed with a file's bytes by a reader that is not the digests' own: the content
// rules' scan, so that a sweep by a list and rules reads each file once.
class DigestFeed {
 public:
  virtual ~DigestFeed() = default;
  virtual void Feed(const std::uint8_t* bytes, std::size_t count) = 0;
  // Once every byte was fed: the file's digest that is on the list (upper-case hexadecimal),
  // or the empty text.
  virtual std::string MatchedDigest() = 0;
};

// Every scan failure begins with it, so a front end can tell it from a reading's failure:
// "scan timed out after 60 s", "scan failed: ...".
inline constexpr std::string_view kRulesScanFailurePrefix = "scan ";

// One item of a rule's metadata, as the rule's author typed it.
struct RuleMeta {
  enum class Kind { Text, Integer, Boolean };
  std::string key;
  Kind kind = Kind::Text;
  std::string text;
  std::int64_t integer = 0;  // the value for Integer, and 0 or 1 for Boolean
};

// What a rule is, besides whether it matched: the same for every file.
struct RuleFacts {
  std::string name;
  std::string ruleNamespace;
  std::vector<std::string> tags;
  std::vector<RuleMeta> meta;
};

// What the scans of a run came to, over every thread.
struct RulesScanTotals {
  std::uint64_t files = 0;  // scanned to their end
  std::uint64_t bytes = 0;  // in those files
  std::uint64_t timedOut = 0;
  std::uint64_t failed = 0;  // by any other failure of the scan itself
};

class ContentRules {
 public:
  virtual ~ContentRules() = default;
  // Scans the file through a descriptor of its own; gives up, matching nothing and telling
  // nothing, once `stop` is requested. Safe to call from several threads at once. Where
  // `feed` is given, the file's bytes go to it from the same reading as far as the rules'
  // engine allows (RulesScan::fed says whether they did); a scan that times out after its
  // reading has still fed them.
  virtual RulesScan Scan(const platform::FileLocation& file, std::stop_token stop,
                         DigestFeed* feed) const = 0;
  // The rules in index order, private and global ones included.
  virtual std::size_t RuleCount() const = 0;
  virtual const RuleFacts& Rule(std::uint32_t index) const = 0;
  virtual RulesScanTotals Totals() const = 0;
};

// What the rules are made from: each path a rules source file, a folder of .yar and .yara
// files (each its own namespace, named after the file), or a compiled rules file.
struct ContentRulesInput {
  std::vector<std::string> paths;
  int timeoutSeconds = 60;  // per file; 0 for none
};

struct LoadedContentRules {
  std::shared_ptr<const ContentRules> rules;  // nothing when they could not be had
  // Why not, one line each ("FILE:LINE: message" for the compiler's errors).
  std::string error;
  // The compiler's warnings, each once, as "FILE:LINE: message".
  std::vector<std::string> warnings;
};

}  // namespace tessaly
