// The one escaping rule for text that reaches a person or a log from a file's name, a file's
// content or a certificate: the windows' list, tooltips, status line, properties and
// messages, the export log, and the command line's JSON records.
//
// A byte that belongs to no valid UTF-8 sequence, and each byte of a surrogate written as
// three bytes, is written as \xHH (two upper-case hexadecimal digits). Where posing
// characters are escaped too, the control characters below U+0020 and U+007F become \t, \n,
// \r or \xHH, the C1 controls (U+0080 to U+009F), the bidirectional controls (U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069, U+061C) and the line and paragraph separators
// (U+2028, U+2029) become \uHHHH: a name can then neither reorder what is shown around it
// nor break a line. Once anything is escaped, every backslash of the text is doubled as well,
// so the escaped form reads back to the exact bytes with the usual decoders of backslash
// escapes. A text with nothing to escape is given back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::platform {

enum class EscapeSet {
  // Only what is not UTF-8: for a reader that escapes control characters by itself (JSON).
  NonUtf8Bytes,
  // That, and every control, bidirectional and line-breaking character: for what is shown.
  NonUtf8BytesAndPosingCharacters,
};

// `text` by the rule above, as UTF-8; `escaped`, when given, tells whether anything was.
std::string EscapedText(std::string_view text, EscapeSet set, bool* escaped = nullptr);

// What is shown of a name, a path or a text read from a file.
inline std::string ShownText(std::string_view text) {
  return EscapedText(text, EscapeSet::NonUtf8BytesAndPosingCharacters);
}

}  // namespace tessaly::platform
