// The one escaping rule of what is shown and logged: names that are not UTF-8 keep their
// bytes as \xHH, names that would break a line or reorder what is shown around them are
// escaped visibly, and everything else stays as it is.
#include "platform/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/row_name.h"

namespace tessaly {
namespace {

using platform::EscapedText;
using platform::EscapeSet;

struct EscapeCase {
  std::string name;
  std::string text;
  std::string shown;  // with the posing characters escaped
  std::string json;   // with the bytes that are not UTF-8 escaped only
};

const EscapeCase kCases[] = {
    {"plain", "/data/report.exe", "/data/report.exe", "/data/report.exe"},
    {"markup_stays_as_written", "/d/<b>bold&amp;.exe", "/d/<b>bold&amp;.exe",
     "/d/<b>bold&amp;.exe"},
    {"letters_beyond_ascii", "/d/caf\xC3\xA9.exe", "/d/caf\xC3\xA9.exe", "/d/caf\xC3\xA9.exe"},
    {"backslash_alone_stays", "C:\\dir\\a.exe", "C:\\dir\\a.exe", "C:\\dir\\a.exe"},
    {"right_to_left_override",
     "/d/rtl\xE2\x80\xAE"
     "exe.txt",
     "/d/rtl\\u202Eexe.txt",
     "/d/rtl\xE2\x80\xAE"
     "exe.txt"},
    {"isolates_and_marks",
     "\xE2\x81\xA6"
     "a\xE2\x81\xA9"
     "b\xE2\x80\x8E"
     "c\xE2\x80\x8F"
     "d\xD8\x9C"
     "e",
     "\\u2066a\\u2069b\\u200Ec\\u200Fd\\u061Ce",
     "\xE2\x81\xA6"
     "a\xE2\x81\xA9"
     "b\xE2\x80\x8E"
     "c\xE2\x80\x8F"
     "d\xD8\x9C"
     "e"},
    {"embeddings",
     "\xE2\x80\xAA"
     "x\xE2\x80\xAB"
     "y\xE2\x80\xAC"
     "z\xE2\x80\xAD",
     "\\u202Ax\\u202By\\u202Cz\\u202D",
     "\xE2\x80\xAA"
     "x\xE2\x80\xAB"
     "y\xE2\x80\xAC"
     "z\xE2\x80\xAD"},
    {"line_breaks", "new\nline\r\tx\xE2\x80\xA8y\xC2\x85z", "new\\nline\\r\\tx\\u2028y\\u0085z",
     "new\nline\r\tx\xE2\x80\xA8y\xC2\x85z"},
    {"other_controls",
     std::string("a\x01"
                 "b\x7F"
                 "c\x1B",
                 6),
     "a\\x01b\\x7Fc\\x1B",
     std::string("a\x01"
                 "b\x7F"
                 "c\x1B",
                 6)},
    {"not_utf8", "/d/bad\xFF\xFEutf8.exe", "/d/bad\\xFF\\xFEutf8.exe", "/d/bad\\xFF\\xFEutf8.exe"},
    {"cut_off_sequence", "/d/a\xC3", "/d/a\\xC3", "/d/a\\xC3"},
    {"surrogate_bytes",
     "s\xED\xA0\x80"
     "t",
     "s\\xED\\xA0\\x80t", "s\\xED\\xA0\\x80t"},
    {"backslashes_doubled_once_escaped", "C:\\d\\x\n\xFF", "C:\\\\d\\\\x\\n\\xFF",
     "C:\\\\d\\\\x\n\\xFF"},
};

class EscapedTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedTextTest, ShowsAndLogsOneWay) {
  const EscapeCase& c = GetParam();
  bool escaped = true;
  EXPECT_EQ(EscapedText(c.text, EscapeSet::NonUtf8BytesAndPosingCharacters, &escaped), c.shown);
  EXPECT_EQ(escaped, c.shown != c.text);
  EXPECT_EQ(platform::ShownText(c.text), c.shown);
  EXPECT_EQ(EscapedText(c.text, EscapeSet::NonUtf8Bytes, &escaped), c.json);
  EXPECT_EQ(escaped, c.json != c.text);
}

INSTANTIATE_TEST_SUITE_P(Names, EscapedTextTest, ::testing::ValuesIn(kCases), testing::RowName());

}  // namespace
}  // namespace tessaly
