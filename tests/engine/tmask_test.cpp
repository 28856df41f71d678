#include "scan/tmask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tessaly {
namespace {

struct MatchCase {
  std::u16string pattern;
  std::u16string text;
  bool matches;
};

class TMaskMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(TMaskMatchTest, AnswersAsTheRulesSay) {
  const MatchCase& c = GetParam();
  const TMask mask(c.pattern);
  EXPECT_EQ(mask.Matches(c.text), c.matches);
  // An ASCII text may be matched on its bytes, with the same answer.
  if (std::all_of(c.text.begin(), c.text.end(), [](char16_t unit) { return unit < 0x80; })) {
    EXPECT_EQ(mask.MatchesAscii(std::string(c.text.begin(), c.text.end())), c.matches);
  }
  // A pattern said to match everything does match this text.
  if (mask.MatchesEverything()) {
    EXPECT_TRUE(c.matches);
  }
}

const std::u16string kPileOfPoo = u"\U0001F4A9";  // outside the Basic Multilingual Plane

INSTANTIATE_TEST_SUITE_P(
    Rules, TMaskMatchTest,
    ::testing::Values(
        MatchCase{u"*.exe", u"setup.exe", true}, MatchCase{u"*.exe", u"setup.exe.bak", false},
        MatchCase{u"a?c", u"abc", true}, MatchCase{u"a?c", u"ac", false},
        MatchCase{u"*?", u"", true}, MatchCase{u"?*", u"", false},
        MatchCase{u"[a-c]*", u"Beta.txt", true}, MatchCase{u"[!a-c]*", u"d.txt", true},
        MatchCase{u"[!a-c]*", u"", false}, MatchCase{u"[z-a]", u"z", true},
        MatchCase{u"[z-a]", u"a", false}, MatchCase{u"[a-]]", u"x", true},
        MatchCase{u"\u00c9", u"\u00e9", false},
        // anchoring at both ends, case of a to z only
        MatchCase{u"abc", u"ABC", true}, MatchCase{u"abc", u"abcd", false},
        MatchCase{u"abc", u"xabc", false}, MatchCase{u"*", u"", true},
        MatchCase{u"**", u"", true}, MatchCase{u"a*b*c", u"aXXbYYc", true},
        MatchCase{u"a*b*c", u"aXXbYYcZ", false}, MatchCase{u"*ab", u"aab", true},
        MatchCase{u"*aab", u"aaab", true}, MatchCase{u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaa", false},
        // sets: members, ranges, negation, no match at the end, codes modulo 256
        MatchCase{u"[abc]", u"B", true}, MatchCase{u"[abc]", u"d", false},
        MatchCase{u"x[0-9]", u"x", false}, MatchCase{u"[!abc]", u"\u4e00", true},
        MatchCase{u"[\u0141]", u"A", true},      // U+0141 is added as 0x41
        MatchCase{u"[a]", u"\u0141", false},     // a text unit above U+00FF is never a member
        MatchCase{u"[*?[!]", u"?", true}, MatchCase{u"[*?[!]", u"!", true},
        // a range adds its codes modulo 256, wrapping round, and 256 codes or more add all
        MatchCase{u"[\u00fe-\u0101]", u"\u0001", true},
        MatchCase{u"[\u00fe-\u0101]", u"\u0002", false},
        MatchCase{u"[\u0100-\u01fe]", u"\u00fe", true},
        MatchCase{u"[\u0100-\u01fe]", u"\u00ff", false},
        MatchCase{u"[\u0100-\u01ff]", u"\u00ff", true},
        MatchCase{u"[a-\uffff]", u"\u0001", true},
        // "?" after "*" is nothing; a character outside the BMP takes "??"
        MatchCase{u"*?", u"abc", true}, MatchCase{u"??", kPileOfPoo, true},
        MatchCase{u"?", kPileOfPoo, false}, MatchCase{kPileOfPoo, kPileOfPoo, true},
        MatchCase{u"a" + kPileOfPoo + u"b", u"a" + kPileOfPoo + u"b", true},
        MatchCase{kPileOfPoo, u"\U0001F4AA", false},
        // a surrogate pair inside a set is passed over and adds nothing
        MatchCase{u"[a" + kPileOfPoo + u"]", u"a", true},
        // a lone surrogate at the end of the pattern is a literal of its own
        MatchCase{u"x\xD83D", u"x\xD83D", true}));

struct InvalidCase {
  std::u16string pattern;
  std::size_t position;
};

class TMaskInvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(TMaskInvalidTest, FailsAtTheRightPosition) {
  const InvalidCase& c = GetParam();
  try {
    TMask mask(c.pattern);
    FAIL() << "accepted an invalid pattern";
  } catch (const EMaskException& e) {
    EXPECT_EQ(e.Position(), c.position);
  }
}

std::u16string Stars(int count, const std::u16string& between) {
  std::u16string out;
  for (int i = 0; i < count; ++i) out += u"*" + between;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TMaskInvalidTest,
    ::testing::Values(
        InvalidCase{u"[-a]", 2}, InvalidCase{u"x[!-a]", 4}, InvalidCase{u"[]", 2},
        InvalidCase{u"ab[!]", 5}, InvalidCase{u"[abc", 5}, InvalidCase{u"[a-]", 5},
        InvalidCase{u"[", 2}, InvalidCase{u"[\xD83D", 3},
        // 31 skip elements: a literal, a set's "]", a pair's second unit, the end element
        InvalidCase{Stars(31, u"a"), 62}, InvalidCase{Stars(30, u"a") + u"*[xy]", 65},
        InvalidCase{Stars(30, u"a") + u"*" + kPileOfPoo, 63}, InvalidCase{Stars(30, u"a") + u"*", 62}));

TEST(TMask, KnowsWhenItMatchesEveryText) {
  const std::pair<std::u16string, bool> cases[] = {{u"*", true},   {u"**", true}, {u"*?", true},
                                                   {u"?*", false}, {u"", false},  {u"a*", false}};
  for (const auto& [pattern, everything] : cases) {
    EXPECT_EQ(TMask(pattern).MatchesEverything(), everything);
  }
}

TEST(TMask, ThirtySkipElementsAreAccepted) {
  const std::u16string pattern = Stars(29, u"a") + u"*";  // 29 literals and the end, all skips
  EXPECT_TRUE(TMask(pattern).Matches(std::u16string(29, u'a')));
  EXPECT_FALSE(TMask(pattern).Matches(std::u16string(28, u'a')));
  EXPECT_NO_THROW(TMask(Stars(30, u"a")));  // 30 skips, the end element takes none
}

TEST(TMask, MessageNamesThePatternAndPosition) {
  try {
    TMask mask(u"[abc");
    FAIL();
  } catch (const EMaskException& e) {
    EXPECT_STREQ(e.what(), "'[abc' is an invalid mask at (5)");
  }
}

}  // namespace
}  // namespace tessaly
