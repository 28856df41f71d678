/*
 * Checks how the text of a size limit becomes a 32-bit number, one table row at a time. Text that
 * cannot be read gives 1 rather than an error, while zero, negative and large values come back as
 * written.
 */
#include "scan/size_limit_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include "row_name.h"

namespace tessaly {
namespace {

struct Case {
  const char* name;
  const char* text;
  std::int32_t value;
  friend void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name << " \"" << c.text << '"';
  }
};

class SizeLimitTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(SizeLimitTextTest, ReadsByTheFieldsRules) {
  EXPECT_EQ(ReadSizeLimitText(GetParam().text), GetParam().value) << GetParam().text;
}

// Hex may use all 32 bits and is then taken as signed, so $FFFFFFFF is -1. Its negation expects 1,
// which is also the value for unreadable text, so that row cannot tell the two apart. Leading
// blanks are skipped, but a trailing one spoils the number.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeLimitTextTest,
    ::testing::Values(
        Case{"Decimal", "25", 25}, Case{"LeadingSpaces", "  25", 25},
        Case{"TrailingSpace", "25 ", 1}, Case{"Empty", "", 1}, Case{"OnlySpaces", "   ", 1},
        Case{"LonePlus", "+", 1}, Case{"LoneMinus", "-", 1}, Case{"DecimalSeparator", "2.5", 1},
        Case{"Letters", "abc", 1}, Case{"Zero", "0", 0}, Case{"Negative", "-5", -5},
        Case{"PlusSign", "+7", 7}, Case{"AboveTheFieldMaximum", "20000000", 20000000},
        Case{"LargestInt32", "2147483647", 2147483647}, Case{"BeyondInt32", "2147483648", 1},
        Case{"SmallestInt32", "-2147483648", INT32_MIN}, Case{"DollarHex", "$1A", 26},
        Case{"ZeroXHex", "0x1A", 26}, Case{"XHex", "x1a", 26},
        Case{"UpperZeroXMixedCaseHex", "0X1a", 26}, Case{"DollarHexAllBits", "$FFFFFFFF", -1},
        Case{"NegatedDollarHexAllBits", "-$FFFFFFFF", 1},
        Case{"DollarHexBeyond32Bits", "$100000000", 1}, Case{"LoneDollar", "$", 1},
        Case{"LoneZeroX", "0x", 1}, Case{"DollarHexWithLetterG", "$1G", 1},
        Case{"SpaceMinusDollarHex", " -$10", -16}),
    testing::RowName());

}  // namespace
}  // namespace tessaly
