// The one UTF-8/UTF-16 codec: pairs become one character, broken bytes become U+FFFD, and a
// lone surrogate is kept or replaced as the caller asks.
#include "platform/unicode_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/unicode_text.h"

namespace tessaly {
namespace {

using platform::LoneSurrogates;

struct CodecCase {
  const char* what;
  std::u16string units;
  std::string text;         // the same text in 8-bit form
  std::u16string replaced;  // `units` with every lone surrogate replaced
};

const CodecCase kCases[] = {
    {"ascii", u"report.exe", "report.exe", u"report.exe"},
    {"two-byte letters", u"\u00DCn\u00EFc\u00F6d\u00E9",
     "\xC3\x9Cn\xC3\xAF"
     "c\xC3\xB6"
     "d\xC3\xA9",
     u"\u00DCn\u00EFc\u00F6d\u00E9"},
    {"a character beyond the first plane", std::u16string{0xD83D, 0xDE00, u'x'},
     "\xF0\x9F\x98\x80x", std::u16string{0xD83D, 0xDE00, u'x'}},
    {"a lone high surrogate", std::u16string{u'a', 0xD800, u'b'},
     "a\xED\xA0\x80"
     "b",
     std::u16string{u'a', 0xFFFD, u'b'}},
    {"a lone low surrogate at the end", std::u16string{u'a', 0xDC00}, "a\xED\xB0\x80",
     std::u16string{u'a', 0xFFFD}},
    {"a low surrogate before a high one", std::u16string{0xDC00, 0xD800},
     "\xED\xB0\x80\xED\xA0\x80", std::u16string{0xFFFD, 0xFFFD}},
};

TEST(UnicodeCodec, KeepingLoneSurrogatesMakesEveryNameSurviveTheRoundTrip) {
  for (const CodecCase& c : kCases) {
    EXPECT_EQ(platform::Utf16ToUtf8(c.units, LoneSurrogates::Keep), c.text) << c.what;
    EXPECT_EQ(platform::Utf8ToUtf16(c.text, LoneSurrogates::Keep), c.units) << c.what;
  }
}

TEST(UnicodeCodec, ReplacingLoneSurrogatesGivesWellFormedText) {
  for (const CodecCase& c : kCases) {
    EXPECT_EQ(platform::Utf8ToUtf16(c.text, LoneSurrogates::Replace), c.replaced) << c.what;
    EXPECT_EQ(platform::Utf16ToUtf8(c.units, LoneSurrogates::Replace),
              platform::Utf16ToUtf8(c.replaced, LoneSurrogates::Keep))
        << c.what;
    // Matching takes the replacing side.
    EXPECT_EQ(Utf8ToUtf16(c.text), c.replaced) << c.what;
  }
}

TEST(UnicodeCodec, BytesThatStartNoSequenceBecomeReplacementCharacters) {
  const struct {
    const char* what;
    std::string text;
    std::u16string units;
  } cases[] = {
      {"a stray byte",
       "\xFF"
       "a",
       std::u16string{0xFFFD, u'a'}},
      {"a cut-off sequence", "a\xE2\x82", std::u16string{u'a', 0xFFFD, 0xFFFD}},
      {"an overlong slash", "\xC0\xAF", std::u16string{0xFFFD, 0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::u16string{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Utf8ToUtf16(c.text, LoneSurrogates::Keep), c.units) << c.what;
    EXPECT_EQ(platform::Utf8ToUtf16(c.text, LoneSurrogates::Replace), c.units) << c.what;
  }
}

}  // namespace
}  // namespace tessaly
