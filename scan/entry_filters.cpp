/*
 * Turns typed filter texts into entry filters, and filters in force back into a short description.
 * The reading takes the time bounds first, then the patterns, the least size and the greatest
 * depth, and returns at the first text refused. By then the filters may be partly filled, so a
 * caller must look at the error before using them.
 */
#include "scan/entry_filters.h"

#include "platform/escaped_text.h"

namespace tessaly {

namespace {

std::string_view TrimmedSpaces(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  // A character other than a space is known to exist here, so the second search cannot fail. " a b
  // " gives begin 1 and last 3, hence 3 characters; tabs are kept.
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Reads one bound into `bound`; the message when the text is refused.
std::string ReadBound(std::string_view caption, const std::string& text, FileTime now,
                      std::optional<FileTime>& bound) {
  if (text.empty()) return {};
  TimeBoundReading reading = ParseTimeBound(text, now);
  if (!reading.bound) return RefusedValueMessage(caption, text, kTimeBoundForms, reading.fault);
  bound = reading.bound;
  return {};
}

}  // namespace

std::optional<int> ParseDepthText(std::string_view text) {
  // Seven digits are enough for 1000000 and keep the value at or below 9999999, so the sum below
  // cannot overflow a 32-bit int; leading zeros count towards the seven.
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kLargestDepth) return std::nullopt;
  return value;
}

std::string RefusedValueMessage(std::string_view what, std::string_view text,
                                std::string_view forms, std::string_view fault) {
  std::string message = std::string(what) + " takes " + std::string(forms) + ", not '" +
                        platform::ShownText(text) + "'";
  if (!fault.empty()) message += ": " + std::string(fault);
  return message;
}

std::string EntryFilters::Description() const {
  std::string text;
  // Puts the comma before a part only when text is already there, so the parts may be present in
  // any mix.
  const auto add = [&text](const std::string& part) {
    if (!text.empty()) text += ", ";
    text += part;
  };
  if (time.after) {
    add(std::string(FileTimeFieldName(time.field)) + " later than " + FileTimeText(*time.after));
  }
  if (time.notAfter) {
    add(std::string(FileTimeFieldName(time.field)) + " at or before " +
        FileTimeText(*time.notAfter));
  }
  if (size.atLeast) add("at least " + SizeText(*size.atLeast));
  if (size.atMost) add("at most " + SizeText(*size.atMost));
  if (depth.atLeast > 0) add("depth at least " + std::to_string(depth.atLeast));
  if (depth.atMost > 0) add("depth at most " + std::to_string(depth.atMost));
  if (!exclusions.Empty()) {
    std::string patterns;
    for (const std::string& pattern : exclusions.Patterns()) {
      if (!patterns.empty()) patterns += ' ';
      patterns += platform::ShownText(pattern);
    }
    add("leaving out " + patterns);
  }
  return text;
}

EntryFiltersReading ReadEntryFilterTexts(const EntryFilterTexts& texts, FileTime now,
                                         const EntryFilterCaptions& captions) {
  EntryFiltersReading reading;
  EntryFilters& filters = reading.filters;
  filters.time.field = texts.timeField;
  // Refers into `reading`, so a message assigned here is returned with it.
  std::string& error = reading.error;
  error = ReadBound(captions.after, texts.after, now, filters.time.after);
  if (error.empty())
    error = ReadBound(captions.notAfter, texts.notAfter, now, filters.time.notAfter);
  // Tested only once both bounds were read, as each may be fine alone while together they leave no
  // time.
  if (error.empty() && filters.time.Empty()) {
    error = "No time is later than '" + platform::ShownText(texts.after) + "' and at or before '" +
            platform::ShownText(texts.notAfter) + "'";
  }
  if (!error.empty()) return reading;

  std::string_view patterns = texts.excluded;
  while (!patterns.empty()) {
    const std::size_t end = patterns.find(';');
    const std::string_view pattern = TrimmedSpaces(patterns.substr(0, end));
    // Without another ';' the rest becomes empty and ends the loop. "*.o; ;build" adds "*.o" and
    // "build", the blank part being skipped.
    patterns = end == std::string_view::npos ? std::string_view() : patterns.substr(end + 1);
    if (pattern.empty()) continue;
    if (const std::string fault = filters.exclusions.Add(pattern); !fault.empty()) {
      error = RefusedValueMessage(captions.excluded, pattern, kExclusionForms, fault);
      return reading;
    }
  }

  if (!texts.leastSize.empty()) {
    filters.size.atLeast = ParseSizeText(texts.leastSize);
    if (!filters.size.atLeast) {
      error = RefusedValueMessage(captions.leastSize, texts.leastSize, kSizeTextForms);
      return reading;
    }
  }
  // Left empty, the bound stays 0, which means none; a typed 0 is refused by ParseDepthText
  // instead.
  if (!texts.mostDepth.empty()) {
    const std::optional<int> depth = ParseDepthText(texts.mostDepth);
    if (!depth) {
      error = RefusedValueMessage(captions.mostDepth, texts.mostDepth, kDepthForms);
      return reading;
    }
    filters.depth.atMost = *depth;
  }
  return reading;
}

}  // namespace tessaly
