#include "platform/escaped_text.h"

#include "platform/unicode_codec.h"

namespace tessaly::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool IsPosing(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Whether the code point at hand (valid or not) must be escaped.
bool MustEscape(const DecodedCodePoint& c, EscapeSet set) {
  if (!c.valid || IsSurrogate(c.value)) return true;
  return set == EscapeSet::NonUtf8BytesAndPosingCharacters && IsPosing(c.value);
}

void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

void AppendEscape(std::string& out, std::string_view text, std::size_t at,
                  const DecodedCodePoint& c) {
  if (!c.valid || IsSurrogate(c.value)) {
    for (std::size_t i = 0; i < c.length; ++i)
      AppendByteEscape(out, static_cast<unsigned char>(text[at + i]));
    return;
  }
  switch (c.value) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
  }
  // A one-byte control reads back as its byte; the longer ones as their code point.
  if (c.value < 0x80) return AppendByteEscape(out, static_cast<unsigned char>(c.value));
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c.value >> shift) & 15];
}

}  // namespace

std::string EscapedText(std::string_view text, EscapeSet set, bool* escaped) {
  bool any = false;
  for (std::size_t at = 0; at < text.size() && !any;) {
    const DecodedCodePoint c = DecodeUtf8At(text, at);
    any = MustEscape(c, set);
    at += c.length;
  }
  if (escaped != nullptr) *escaped = any;
  if (!any) return std::string(text);

  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size();) {
    const DecodedCodePoint c = DecodeUtf8At(text, at);
    if (MustEscape(c, set)) {
      AppendEscape(out, text, at, c);
    } else {
      if (text[at] == '\\') out += '\\';
      out.append(text, at, c.length);
    }
    at += c.length;
  }
  return out;
}

}  // namespace tessaly::platform
