// A window on one of a file's times: later than one bound, at or before another, or both. The
// bounds are read from what a user types, a duration back from now or a date and time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_time.h"

namespace tessaly {

using platform::FileTime;
// Which of a file's times a window looks at.
using platform::FileTimeField;

// "modified", "changed", "born", "accessed": as the command line names them and JSON records
// carry them.
std::string_view FileTimeFieldName(FileTimeField field);
std::optional<FileTimeField> ParseFileTimeField(std::string_view name);
inline constexpr char kFileTimeFieldForms[] = "modified, changed, born or accessed";

struct TimeWindow {
  FileTimeField field = FileTimeField::Modified;
  // The two bounds split time as find's -newermt does: `after` keeps what is strictly later,
  // `notAfter` what is at the bound or earlier, so the same bound given to both parts a
  // tree in two with nothing left over.
  std::optional<FileTime> after;
  std::optional<FileTime> notAfter;

  bool Active() const { return after.has_value() || notAfter.has_value(); }
  bool Contains(FileTime time) const {
    return (!after || time > *after) && (!notAfter || time <= *notAfter);
  }
  // True when no time can be inside: the later-than bound is at or past the other one.
  bool Empty() const { return after && notAfter && *after >= *notAfter; }
};

// What a user may type as a bound, for messages that say what was expected.
inline constexpr char kTimeBoundForms[] =
    "a duration back from now (30s, 30min, 12h, 3d, 2w, or several such as 1d12h) or a date "
    "and time in local time or with a zone (2026-03-01, 2026-03-01T14:30, "
    "2026-03-01 14:30:15, 2026-03-01T14:30:15Z, 2026-03-01T14:30+01:00)";

struct TimeBoundReading {
  std::optional<FileTime> bound;
  // Why the text was refused, where it says more than that it is none of the forms (a
  // negative duration, a day that the month does not have).
  std::string fault;
};

// Reads a bound: a whole number of seconds, minutes, hours, days or weeks back from `now`
// (units s, sec, min, h, hour, d, day, w, week, and their plurals; several numbers with their
// units add up), or an ISO 8601 date with an optional time ("T" or one space between), an
// optional fraction of the second and an optional zone (Z, +HH, +HHMM, +HH:MM). A date and
// time without a zone is local time; a date alone is the start of that day.
TimeBoundReading ParseTimeBound(std::string_view text, FileTime now);

// "YYYY-MM-DDTHH:MM:SSZ", with the fraction of the second where there is one.
std::string FileTimeText(FileTime time);

// The time now, by the system's clock.
FileTime CurrentFileTime();

}  // namespace tessaly
