#include "scan/time_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

#include "row_name.h"

namespace tessaly {
namespace {

// Local time as the zone `rule` keeps it, for the life of one test.
class LocalZone {
 public:
  explicit LocalZone(const char* rule) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    Set(rule);
  }
  ~LocalZone() { Set(saved_.empty() ? nullptr : saved_.c_str()); }

 private:
  static void Set(const char* rule) {
#ifdef _WIN32
    _putenv_s("TZ", rule ? rule : "");
    _tzset();
#else
    if (rule) {
      setenv("TZ", rule, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }
  std::string saved_;
};

// Three hours east of UTC all year; both C libraries read this form.
constexpr char kThreeHoursEast[] = "TST-3";
constexpr FileTime kNow{2000000000, 123};

struct BoundCase {
  const char* name;
  const char* text;
  bool read;
  std::int64_t seconds;  // when read
  std::int32_t nanoseconds;
  const char* fault;  // when refused: the fault given, or "" for none
  friend void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name << " \"" << c.text << '"';
  }
};

class TimeBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(TimeBoundTest, ReadsTheFormsAndRefusesTheRest) {
  const BoundCase& c = GetParam();
  const LocalZone zone(kThreeHoursEast);
  const TimeBoundReading reading = ParseTimeBound(c.text, kNow);
  if (c.read) {
    ASSERT_TRUE(reading.bound) << reading.fault;
    EXPECT_EQ(reading.bound->seconds, c.seconds);
    EXPECT_EQ(reading.bound->nanoseconds, c.nanoseconds);
  } else {
    EXPECT_FALSE(reading.bound) << reading.bound->seconds;
    EXPECT_EQ(reading.fault, c.fault);
  }
}

BoundCase Read(const char* name, const char* text, std::int64_t seconds, std::int32_t ns = 0) {
  return {name, text, true, seconds, ns, ""};
}
BoundCase Refused(const char* name, const char* text, const char* fault = "") {
  return {name, text, false, 0, 0, fault};
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeBoundTest,
    ::testing::Values(
        // durations count back from now, keeping its fraction
        Read("Minutes", "30min", 2000000000 - 1800, 123),
        Read("Hours", "12h", 2000000000 - 12 * 3600, 123),
        Read("Days", "3d", 2000000000 - 3 * 86400, 123),
        Read("Weeks", "2w", 2000000000 - 2 * 604800, 123),
        Read("Seconds", "90s", 2000000000 - 90, 123),
        Read("WordsAndCapitals", "2Days", 2000000000 - 2 * 86400, 123),
        Read("SeveralAddUp", "1d12h", 2000000000 - 36 * 3600, 123),
        Read("ZeroIsNow", "0min", 2000000000, 123),
        Refused("NegativeDuration", "-3d", "a duration back from now cannot be negative"),
        Refused("NoUnit", "3", ""), Refused("UnknownUnit", "3y", ""),
        Refused("MIsNeitherMinutesNorMonths", "3m", ""), Refused("SpaceInside", "3 d", ""),
        Refused("UnitAlone", "d", ""), Refused("Empty", "", ""), Refused("Words", "yesterday", ""),
        Refused("TrailingSign", "3d-", ""), Refused("BeyondTenThousandYears", "99999999999w", ""),
        // dates and times with a zone
        Read("Utc", "2026-03-01T14:30:15Z", 1772375415),
        Read("LowerCaseLetters", "2026-03-01t14:30:15z", 1772375415),
        Read("OffsetWithColon", "2026-03-01T14:30:15+01:00", 1772371815),
        Read("OffsetWithoutColon", "2026-03-01T14:30:15+0100", 1772371815),
        Read("OffsetHoursOnly", "2026-03-01T14:30:15+01", 1772371815),
        Read("WestOfUtcWithMinutes", "2026-03-01T14:30:15-05:30", 1772395215),
        Read("FractionOfASecond", "2026-03-01T14:30:15.25Z", 1772375415, 250000000),
        Read("CommaFraction", "2026-03-01T14:30:15,000000001Z", 1772375415, 1),
        Read("LeapDay", "2024-02-29T00:00Z", 1709164800),
        Read("BeforeTheEpoch", "1969-12-31T23:59:59Z", -1),
        // without a zone, local time
        Read("LocalDateAndTime", "2026-03-01T14:30", 1772364600),
        Read("LocalWithASpace", "2026-03-01 14:30:00", 1772364600),
        Read("DateAloneIsLocalMidnight", "2026-03-01", 1772312400),
        Refused("NoSuchDay", "2026-02-29", "there is no such day"),
        Refused("NoSuchMonth", "2026-13-01", "there is no such day"),
        Refused("HourTwentyFour", "2026-03-01T24:00", "there is no such time of day"),
        Refused("SecondSixty", "2026-03-01T23:59:60Z", "there is no such time of day"),
        Refused("HourAlone", "2026-03-01T14", ""), Refused("ShortMonth", "2026-3-01", ""),
        Refused("ZoneOnADate", "2026-03-01Z", ""),
        Refused("OffsetTooLarge", "2026-03-01T14:30+24:00", ""),
        Refused("TenDigitsOfFraction", "2026-03-01T14:30:15.0000000001Z", ""),
        Refused("TextAfter", "2026-03-01T14:30:15Z later", "")),
    testing::RowName());

#ifndef _WIN32
// A local time that the clocks skip when they go forward is no time at all.
TEST(TimeBound, ALocalTimeTheClockSkipsIsRefused) {
  const LocalZone zone("EST5EDT,M3.2.0,M11.1.0");
  const TimeBoundReading skipped = ParseTimeBound("2026-03-08T02:30", kNow);
  EXPECT_FALSE(skipped.bound);
  EXPECT_EQ(skipped.fault, "the local clock skips that time when it changes");
  const TimeBoundReading after = ParseTimeBound("2026-03-08T03:30", kNow);
  ASSERT_TRUE(after.bound);
  EXPECT_EQ(after.bound->seconds, 1772955000);  // 07:30 UTC, in summer time
}
#endif

TEST(TimeWindow, SplitsTimeAtABoundWithNothingLeftOver) {
  const FileTime bound{1772375415, 0};
  const FileTime justBefore{1772375414, 999999999};
  const FileTime justAfter{1772375415, 1};
  TimeWindow later;
  later.after = bound;
  TimeWindow notLater;
  notLater.notAfter = bound;
  for (const FileTime time : {justBefore, bound, justAfter}) {
    EXPECT_NE(later.Contains(time), notLater.Contains(time))
        << time.seconds << "." << time.nanoseconds;
  }
  EXPECT_FALSE(later.Contains(bound));
  EXPECT_TRUE(later.Contains(justAfter));
  EXPECT_TRUE(notLater.Contains(bound));

  TimeWindow both;
  both.after = justBefore;
  both.notAfter = bound;
  EXPECT_FALSE(both.Empty());
  EXPECT_TRUE(both.Contains(bound));
  EXPECT_FALSE(both.Contains(justBefore));
  EXPECT_FALSE(both.Contains(justAfter));
  both.after = bound;
  EXPECT_TRUE(both.Empty());
}

TEST(FileTimeText, WritesUtcAndReadsBack) {
  EXPECT_EQ(FileTimeText({0, 0}), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FileTimeText({1767225600, 0}), "2026-01-01T00:00:00Z");
  EXPECT_EQ(FileTimeText({-1, 0}), "1969-12-31T23:59:59Z");
  EXPECT_EQ(FileTimeText({1709164800, 250000000}), "2024-02-29T00:00:00.25Z");
  for (const FileTime time : {FileTime{-86400 * 365, 5}, FileTime{951782400, 0},
                              FileTime{4102444799, 999999999}, FileTime{1772375415, 1000}}) {
    const TimeBoundReading back = ParseTimeBound(FileTimeText(time), kNow);
    ASSERT_TRUE(back.bound) << FileTimeText(time);
    EXPECT_EQ(*back.bound, time) << FileTimeText(time);
  }
}

TEST(FileTimeField, NamesReadBack) {
  for (const FileTimeField field : {FileTimeField::Modified, FileTimeField::Changed,
                                    FileTimeField::Born, FileTimeField::Accessed}) {
    EXPECT_EQ(ParseFileTimeField(FileTimeFieldName(field)), field);
  }
  EXPECT_FALSE(ParseFileTimeField("Modified"));
  EXPECT_FALSE(ParseFileTimeField("mtime"));
}

}  // namespace
}  // namespace tessaly
