#include "scan/tmask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "row_name.h"
#include "scan/unicode_text.h"

namespace tessaly {
namespace {

struct MatchCase {
  const char* name;
  std::u16string pattern;
  std::u16string text;
  bool matches;
  friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }
};

class TMaskMatchTest : public ::testing::TestWithParam<MatchCase> {};

const std::u16string kPileOfPoo = u"\U0001F4A9";  // outside the Basic Multilingual Plane

TEST_P(TMaskMatchTest, AnswersAsTheRulesSay) {
  const MatchCase& c = GetParam();
  const TMask mask(c.pattern);
  EXPECT_EQ(mask.Matches(c.text), c.matches);
  // An ASCII text may be matched on its bytes, with the same answer.
  if (std::all_of(c.text.begin(), c.text.end(), [](char16_t unit) { return unit < 0x80; })) {
    EXPECT_EQ(mask.MatchesAscii(std::string(c.text.begin(), c.text.end())), c.matches);
  }
  // A name in UTF-8 gets the same answer, its literal ends compared on the bytes or not.
  // (A text with a lone surrogate has no UTF-8 form.)
  const std::string utf8 = Utf16ToUtf8(c.text);
  if (Utf8ToUtf16(utf8) == c.text) {
    EXPECT_EQ(mask.MatchesUtf8(utf8), c.matches);
  }
  // A pattern said to match everything does match this text.
  if (mask.MatchesEverything()) {
    EXPECT_TRUE(c.matches);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TMaskMatchTest,
    ::testing::Values(
        MatchCase{"StarExtensionMatches", u"*.exe", u"setup.exe", true},
        MatchCase{"StarExtensionIsAnchoredAtTheEnd", u"*.exe", u"setup.exe.bak", false},
        MatchCase{"QuestionMarkTakesOneCharacter", u"a?c", u"abc", true},
        MatchCase{"QuestionMarkNeedsACharacter", u"a?c", u"ac", false},
        MatchCase{"StarThenQuestionMarkMatchesEmpty", u"*?", u"", true},
        MatchCase{"QuestionMarkThenStarNeedsACharacter", u"?*", u"", false},
        MatchCase{"RangeIgnoresCase", u"[a-c]*", u"Beta.txt", true},
        MatchCase{"NegatedRangeMatchesOutsider", u"[!a-c]*", u"d.txt", true},
        MatchCase{"NegatedSetNeedsACharacter", u"[!a-c]*", u"", false},
        MatchCase{"ReversedRangeHoldsItsFirstEnd", u"[z-a]", u"z", true},
        MatchCase{"ReversedRangeHoldsNothingElse", u"[z-a]", u"a", false},
        MatchCase{"RangeEndingInABracket", u"[a-]]", u"x", true},
        MatchCase{"AccentedLettersDoNotFold", u"\u00c9", u"\u00e9", false},
        // anchoring at both ends, case of a to z only
        MatchCase{"LettersAToZIgnoreCase", u"abc", u"ABC", true},
        MatchCase{"AnchoredAtTheEnd", u"abc", u"abcd", false},
        MatchCase{"AnchoredAtTheStart", u"abc", u"xabc", false},
        MatchCase{"StarMatchesEmpty", u"*", u"", true},
        MatchCase{"TwoStarsMatchEmpty", u"**", u"", true},
        MatchCase{"StarsBetweenLiterals", u"a*b*c", u"aXXbYYc", true},
        MatchCase{"StarsBetweenLiteralsAnchoredAtTheEnd", u"a*b*c", u"aXXbYYcZ", false},
        MatchCase{"StarBacktracksOneLetter", u"*ab", u"aab", true},
        MatchCase{"StarBacktracksTwoLetters", u"*aab", u"aaab", true},
        MatchCase{"ManyStarsGiveUpWithoutTheLastLetter", u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaa",
                  false},
        // sets: members, ranges, negation, no match at the end, codes modulo 256
        MatchCase{"SetMemberIgnoresCase", u"[abc]", u"B", true},
        MatchCase{"SetNonMember", u"[abc]", u"d", false},
        MatchCase{"SetNeedsACharacterAtTheEnd", u"x[0-9]", u"x", false},
        MatchCase{"NegatedSetMatchesWideCharacter", u"[!abc]", u"\u4e00", true},
        MatchCase{"SetMemberTakenModulo256", u"[\u0141]", u"A", true},  // U+0141 is added as 0x41
        MatchCase{"WideTextUnitIsNeverAMember", u"[a]", u"\u0141", false},  // above U+00FF
        MatchCase{"SetHoldsQuestionMark", u"[*?[!]", u"?", true},
        MatchCase{"SetHoldsExclamationMark", u"[*?[!]", u"!", true},
        // a range adds its codes modulo 256, wrapping round, and 256 codes or more add all
        MatchCase{"RangeWrapsRoundTo1", u"[\u00fe-\u0101]", u"\u0001", true},
        MatchCase{"RangeWrapsRoundNotTo2", u"[\u00fe-\u0101]", u"\u0002", false},
        MatchCase{"Range255WideHasItsLastCode", u"[\u0100-\u01fe]", u"\u00fe", true},
        MatchCase{"Range255WideMissesOneCode", u"[\u0100-\u01fe]", u"\u00ff", false},
        MatchCase{"Range256WideHasEveryCode", u"[\u0100-\u01ff]", u"\u00ff", true},
        MatchCase{"RangeToFfffHasEveryCode", u"[a-\uffff]", u"\u0001", true},
        // "?" after "*" is nothing; a character outside the BMP takes "??"
        MatchCase{"QuestionMarkAfterStarIsNothing", u"*?", u"abc", true},
        MatchCase{"TwoQuestionMarksTakeASurrogatePair", u"??", kPileOfPoo, true},
        MatchCase{"OneQuestionMarkIsNotASurrogatePair", u"?", kPileOfPoo, false},
        MatchCase{"SurrogatePairMatchesItself", kPileOfPoo, kPileOfPoo, true},
        MatchCase{"SurrogatePairBetweenLiterals", u"a" + kPileOfPoo + u"b",
                  u"a" + kPileOfPoo + u"b", true},
        MatchCase{"SurrogatePairDiffersFromTheNextOne", kPileOfPoo, u"\U0001F4AA", false},
        // a surrogate pair inside a set is passed over and adds nothing
        MatchCase{"SurrogatePairInASetAddsNothing", u"[a" + kPileOfPoo + u"]", u"a", true},
        // a lone surrogate at the end of the pattern is a literal of its own
        MatchCase{"LoneSurrogateAtTheEndIsALiteral", u"x\xD83D", u"x\xD83D", true}),
    testing::RowName());

struct InvalidCase {
  const char* name;
  std::u16string pattern;
  std::size_t position;
  friend void PrintTo(const InvalidCase& c, std::ostream* out) { *out << c.name; }
};

class TMaskInvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(TMaskInvalidTest, FailsAtTheRightPosition) {
  const InvalidCase& c = GetParam();
  try {
    TMask mask(c.pattern);
    FAIL() << "accepted an invalid pattern";
  } catch (const InvalidPatternError& e) {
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
        InvalidCase{"DashFirstInSet", u"[-a]", 2},
        InvalidCase{"DashFirstInNegatedSet", u"x[!-a]", 4}, InvalidCase{"EmptySet", u"[]", 2},
        InvalidCase{"EmptyNegatedSet", u"ab[!]", 5}, InvalidCase{"UnclosedSet", u"[abc", 5},
        InvalidCase{"DashLastInSet", u"[a-]", 5}, InvalidCase{"LoneBracket", u"[", 2},
        InvalidCase{"LoneSurrogateInSet", u"[\xD83D", 3},
        // 31 skip elements: a literal, a set's "]", a pair's second unit, the end element
        InvalidCase{"ThirtyOneSkipsWithLiterals", Stars(31, u"a"), 62},
        InvalidCase{"ThirtyOneSkipsWithASet", Stars(30, u"a") + u"*[xy]", 65},
        InvalidCase{"ThirtyOneSkipsWithASurrogatePair", Stars(30, u"a") + u"*" + kPileOfPoo, 63},
        InvalidCase{"ThirtyOneSkipsWithTheEnd", Stars(30, u"a") + u"*", 62}),
    testing::RowName());

// Names as the walk has them: UTF-8 bytes, some not UTF-8 at all, with letters that are not
// ASCII next to the pattern's literal ends, where the bytes alone decide.
TEST(TMask, MatchesNamesInUtf8AsTheirUtf16) {
  const struct {
    const char16_t* pattern;
    std::string_view text;
    bool matches;
  } cases[] = {
      {u"*.bak", "caf\xc3\xa9.BAK", true},
      {u"*.bak", "caf\xc3\xa9.ba\xc3\xa9", false},
      {u"*.bak", "x.bak\xff", false},
      {u"*\u00e9", "caf\xc3\xa9", true},
      {u"*\u00e9", "cafe", false},
      {u"caf?", "caf\xc3\xa9", true},
      {u"caf?", "caf\xff", true},  // a byte that starts no sequence is one character
      {u"caf??", "caf\xc3\xa9", false},
      {u"node_modules", "NODE_MODULES", true},
      {u"node_modules", "node_module\xc3\xa9", false},
      {u"home/*/.cache", "home/j\xc3\xb6rg/.cache", true},
      {u"home/*/.cache", "\xc3\xa9home/x/.cache", false},
      {u"a*b", "ab", true},
      {u"ab*ab", "ab", false},  // the two ends may not share the text's letters
      {u"[!a]*", "\xc3\xa9", true},
      {u"?", "\xf0\x9f\x92\xa9", false},  // outside the Basic Multilingual Plane: two units
      {u"??", "\xf0\x9f\x92\xa9", true},
  };
  for (const auto& c : cases) {
    const TMask mask(c.pattern);
    EXPECT_EQ(mask.MatchesUtf8(c.text), c.matches) << Utf16ToUtf8(c.pattern) << " " << c.text;
    EXPECT_EQ(mask.Matches(Utf8ToUtf16(c.text)), c.matches) << Utf16ToUtf8(c.pattern);
  }
}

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
  } catch (const InvalidPatternError& e) {
    EXPECT_STREQ(e.what(), "'[abc' is an invalid mask at (5)");
  }
}

}  // namespace
}  // namespace tessaly
