#include "scan/size_limit_text.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct Case {
  const char* text;
  std::int32_t value;
};

class SizeLimitTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(SizeLimitTextTest, ReadsByTheFieldsRules) {
  EXPECT_EQ(ReadSizeLimitText(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SizeLimitTextTest,
    ::testing::Values(Case{"25", 25}, Case{"  25", 25}, Case{"25 ", 1}, Case{"", 1},
                      Case{"   ", 1}, Case{"+", 1}, Case{"-", 1}, Case{"2.5", 1},
                      Case{"abc", 1}, Case{"0", 0}, Case{"-5", -5}, Case{"+7", 7},
                      Case{"20000000", 20000000}, Case{"2147483647", 2147483647},
                      Case{"2147483648", 1}, Case{"-2147483648", INT32_MIN},
                      Case{"$1A", 26}, Case{"0x1A", 26}, Case{"x1a", 26}, Case{"0X1a", 26},
                      Case{"$FFFFFFFF", -1}, Case{"-$FFFFFFFF", 1}, Case{"$100000000", 1},
                      Case{"$", 1}, Case{"0x", 1}, Case{"$1G", 1}, Case{" -$10", -16}));

}  // namespace
}  // namespace tessaly
