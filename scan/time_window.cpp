#include "scan/time_window.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

namespace tessaly {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Far enough back for any file, near enough that nothing overflows: ten thousand years.
constexpr std::int64_t kLongestDuration = 10000LL * 366 * kSecondsPerDay;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Exactly `count` digits at `at`, moved past.
bool ReadFixedDigits(std::string_view text, std::size_t& at, int count, int& value) {
  if (text.size() - at < static_cast<std::size_t>(count)) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    if (!IsDigit(text[at])) return false;
    value = value * 10 + (text[at++] - '0');
  }
  return true;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::int64_t UnitSeconds(std::string_view unit) {
  static constexpr std::pair<std::string_view, std::int64_t> kUnits[] = {
      {"s", 1},       {"sec", 1},       {"secs", 1},      {"second", 1},   {"seconds", 1},
      {"min", 60},    {"mins", 60},     {"minute", 60},   {"minutes", 60}, {"h", 3600},
      {"hour", 3600}, {"hours", 3600},  {"d", 86400},     {"day", 86400},  {"days", 86400},
      {"w", 604800},  {"week", 604800}, {"weeks", 604800}};
  for (const auto& [name, seconds] : kUnits) {
    if (unit.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < unit.size() && same; ++i) same = Lower(unit[i]) == name[i];
    if (same) return seconds;
  }
  return 0;
}

// One or more whole numbers each with its unit, added up; nothing when the text is not that
// or adds up to more than kLongestDuration.
std::optional<std::int64_t> ReadDuration(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t total = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::int64_t number = 0;
    const std::size_t digitsFrom = at;
    while (at < text.size() && IsDigit(text[at])) {
      number = number * 10 + (text[at++] - '0');
      if (number > kLongestDuration) return std::nullopt;
    }
    if (at == digitsFrom) return std::nullopt;
    const std::size_t unitFrom = at;
    while (at < text.size() && !IsDigit(text[at])) ++at;
    const std::int64_t unit = UnitSeconds(text.substr(unitFrom, at - unitFrom));
    if (unit == 0 || number > kLongestDuration / unit) return std::nullopt;
    total += number * unit;
    if (total > kLongestDuration) return std::nullopt;
  }
  return total;
}

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int32_t nanoseconds = 0;
  bool zoned = false;
  int offsetSeconds = 0;  // east of UTC
};

// The ISO 8601 forms of ParseTimeBound; nothing when the text has another shape.
std::optional<DateTime> ReadDateTime(std::string_view text) {
  DateTime when;
  std::size_t at = 0;
  if (!ReadFixedDigits(text, at, 4, when.year) || at >= text.size() || text[at++] != '-' ||
      !ReadFixedDigits(text, at, 2, when.month) || at >= text.size() || text[at++] != '-' ||
      !ReadFixedDigits(text, at, 2, when.day)) {
    return std::nullopt;
  }
  if (at == text.size()) return when;
  if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
  ++at;
  if (!ReadFixedDigits(text, at, 2, when.hour) || at >= text.size() || text[at++] != ':' ||
      !ReadFixedDigits(text, at, 2, when.minute)) {
    return std::nullopt;
  }
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!ReadFixedDigits(text, at, 2, when.second)) return std::nullopt;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
      ++at;
      int digits = 0;
      std::int32_t scale = 100000000;
      while (at < text.size() && IsDigit(text[at])) {
        if (++digits > 9) return std::nullopt;
        when.nanoseconds += (text[at++] - '0') * scale;
        scale /= 10;
      }
      if (digits == 0) return std::nullopt;
    }
  }
  if (at == text.size()) return when;
  when.zoned = true;
  if ((text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) return when;
  if (text[at] != '+' && text[at] != '-') return std::nullopt;
  const int sign = text[at++] == '-' ? -1 : 1;
  int hours = 0, minutes = 0;
  if (!ReadFixedDigits(text, at, 2, hours)) return std::nullopt;
  if (at < text.size()) {
    if (text[at] == ':') ++at;
    if (!ReadFixedDigits(text, at, 2, minutes) || at != text.size()) return std::nullopt;
  }
  if (hours > 23 || minutes > 59) return std::nullopt;
  when.offsetSeconds = sign * (hours * 3600 + minutes * 60);
  return when;
}

TimeBoundReading Refused(std::string fault = {}) { return {std::nullopt, std::move(fault)}; }

TimeBoundReading FromDateTime(const DateTime& when) {
  if (when.month < 1 || when.month > 12 || when.day < 1 ||
      when.day > DaysInMonth(when.year, when.month)) {
    return Refused("there is no such day");
  }
  if (when.hour > 23 || when.minute > 59 || when.second > 59) {
    return Refused("there is no such time of day");
  }
  if (when.zoned) {
    const std::int64_t seconds = DaysFromCivil(when.year, when.month, when.day) * kSecondsPerDay +
                                 when.hour * 3600 + when.minute * 60 + when.second -
                                 when.offsetSeconds;
    return {FileTime{seconds, when.nanoseconds}, {}};
  }
  std::tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_sec = when.second;
  local.tm_isdst = -1;  // whichever the zone's rules say for that day
  std::tm placed = local;
  const std::time_t seconds = std::mktime(&placed);
  // A time the clocks skip when they go forward comes back moved by the skip.
  if (placed.tm_year != local.tm_year || placed.tm_mon != local.tm_mon ||
      placed.tm_mday != local.tm_mday || placed.tm_hour != local.tm_hour ||
      placed.tm_min != local.tm_min || placed.tm_sec != local.tm_sec) {
    return Refused(seconds == static_cast<std::time_t>(-1)
                       ? "the local time zone cannot place it"
                       : "the local clock skips that time when it changes");
  }
  return {FileTime{static_cast<std::int64_t>(seconds), when.nanoseconds}, {}};
}

}  // namespace

std::string_view FileTimeFieldName(FileTimeField field) {
  switch (field) {
    case FileTimeField::Modified:
      return "modified";
    case FileTimeField::Changed:
      return "changed";
    case FileTimeField::Born:
      return "born";
    case FileTimeField::Accessed:
      return "accessed";
  }
  return "modified";
}

std::optional<FileTimeField> ParseFileTimeField(std::string_view name) {
  for (const FileTimeField field : {FileTimeField::Modified, FileTimeField::Changed,
                                    FileTimeField::Born, FileTimeField::Accessed}) {
    if (name == FileTimeFieldName(field)) return field;
  }
  return std::nullopt;
}

TimeBoundReading ParseTimeBound(std::string_view text, FileTime now) {
  if (const std::optional<DateTime> when = ReadDateTime(text)) return FromDateTime(*when);
  if (!text.empty() && text.front() == '-' && ReadDuration(text.substr(1))) {
    return Refused("a duration back from now cannot be negative");
  }
  const std::optional<std::int64_t> duration = ReadDuration(text);
  if (!duration) return Refused();
  return {FileTime{now.seconds - *duration, now.nanoseconds}, {}};
}

std::string FileTimeText(FileTime time) {
  const std::int64_t days =
      (time.seconds >= 0 ? time.seconds : time.seconds - (kSecondsPerDay - 1)) / kSecondsPerDay;
  const std::int64_t secondOfDay = time.seconds - days * kSecondsPerDay;
  // The civil date of a day count, the inverse of DaysFromCivil.
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t dayOfEra = shifted - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2);
  char text[160];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(secondOfDay / 3600),
                static_cast<long long>(secondOfDay / 60 % 60),
                static_cast<long long>(secondOfDay % 60));
  std::string result = text;
  if (time.nanoseconds > 0) {
    std::snprintf(text, sizeof text, ".%09d", static_cast<int>(time.nanoseconds));
    std::string fraction = text;
    while (fraction.back() == '0') fraction.pop_back();
    result += fraction;
  }
  return result + "Z";
}

FileTime CurrentFileTime() {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
  const auto seconds = floor<std::chrono::seconds>(sinceEpoch);
  return FileTime{seconds.count(), static_cast<std::int32_t>((sinceEpoch - seconds).count())};
}

}  // namespace tessaly
