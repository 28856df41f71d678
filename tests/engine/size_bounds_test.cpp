/*
 * Checks the size text a user writes, the bounds made of such sizes, and the text written back.
 * ParseSizeText is driven by a table in which nullopt marks text that must be refused. SizeText is
 * its counterpart, and a round trip through both has to give the same number.
 */
#include "scan/size_bounds.h"

#include <gtest/gtest.h>

#include <ostream>

#include "row_name.h"

namespace tessaly {
namespace {

struct SizeCase {
  const char* name;
  const char* text;
  std::optional<std::uint64_t> bytes;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name and text instead
  // of the struct's raw bytes.
  friend void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name << " \"" << c.text << '"';
  }
};

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, ReadsUnitsOf1024) {
  EXPECT_EQ(ParseSizeText(GetParam().text), GetParam().bytes) << GetParam().text;
}

constexpr std::uint64_t kKi = 1024;

// The edge rows sit at 2^64: its predecessor is the largest size read, and 16777216T is 2^24 times
// 2^40, exactly one too many. A unit may be written k, Ki or KiB, but blanks, signs and fractions
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeTextTest,
    ::testing::Values(
        SizeCase{"Bytes", "1000", 1000}, SizeCase{"Zero", "0", 0},
        SizeCase{"ExplicitBytes", "512b", 512}, SizeCase{"Kilo", "10k", 10 * kKi},
        SizeCase{"UpperKilo", "10K", 10 * kKi}, SizeCase{"Mega", "5M", 5 * kKi* kKi},
        SizeCase{"LowerMega", "5m", 5 * kKi* kKi}, SizeCase{"Giga", "1G", kKi* kKi* kKi},
        SizeCase{"Tera", "2T", 2 * kKi* kKi* kKi* kKi}, SizeCase{"KiB", "3KiB", 3 * kKi},
        SizeCase{"Ki", "3Ki", 3 * kKi}, SizeCase{"MB", "3MB", 3 * kKi* kKi},
        SizeCase{"Largest", "18446744073709551615", UINT64_MAX},
        SizeCase{"BeyondSixtyFourBits", "18446744073709551616", std::nullopt},
        SizeCase{"UnitOverflows", "16777216T", std::nullopt},
        SizeCase{"UnknownUnit", "10x", std::nullopt}, SizeCase{"Peta", "1P", std::nullopt},
        SizeCase{"UnitTwice", "1kk", std::nullopt},
        SizeCase{"BytesAfterUnit", "1kib2", std::nullopt},
        SizeCase{"Negative", "-1k", std::nullopt}, SizeCase{"Plus", "+1k", std::nullopt},
        SizeCase{"Fraction", "1.5M", std::nullopt}, SizeCase{"Space", "10 k", std::nullopt},
        SizeCase{"LeadingSpace", " 10k", std::nullopt}, SizeCase{"UnitAlone", "k", std::nullopt},
        SizeCase{"Empty", "", std::nullopt}),
    testing::RowName());

TEST(SizeBounds, KeepBothEndsAndSpotAMinimumAboveTheMaximum) {
  // Bounds with neither end set are inactive and let even the largest size through.
  SizeBounds bounds;
  EXPECT_FALSE(bounds.Active());
  EXPECT_TRUE(bounds.Contains(UINT64_MAX));
  bounds.atLeast = 10 * kKi;
  bounds.atMost = 20 * kKi;
  EXPECT_FALSE(bounds.Contains(10 * kKi - 1));
  EXPECT_TRUE(bounds.Contains(10 * kKi));
  EXPECT_TRUE(bounds.Contains(20 * kKi));
  EXPECT_FALSE(bounds.Contains(20 * kKi + 1));
  EXPECT_FALSE(bounds.Contradictory());
  // Equal ends still admit one size, 10240; only a maximum of 10239 below that minimum is a
  // contradiction.
  bounds.atMost = 10 * kKi;
  EXPECT_FALSE(bounds.Contradictory());
  bounds.atMost = 10 * kKi - 1;
  EXPECT_TRUE(bounds.Contradictory());
}

TEST(SizeText, TakesTheLargestUnitThatDivides) {
  EXPECT_EQ(SizeText(0), "0");
  EXPECT_EQ(SizeText(1000), "1000");
  EXPECT_EQ(SizeText(10 * kKi), "10k");
  EXPECT_EQ(SizeText(5 * kKi * kKi), "5M");
  // 1536k is one and a half M, so the text stays in k rather than lose the half. T is the last
  // unit, hence 1024T below.
  EXPECT_EQ(SizeText(1536 * kKi), "1536k");
  EXPECT_EQ(SizeText(kKi * kKi * kKi * kKi * kKi), "1024T");
  for (const std::uint64_t bytes : {std::uint64_t{7}, 3 * kKi, 1536 * kKi, kKi * kKi * kKi}) {
    EXPECT_EQ(ParseSizeText(SizeText(bytes)), bytes);
  }
}

}  // namespace
}  // namespace tessaly
