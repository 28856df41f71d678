// The two preparations both sides of a match go through: trimming drops every code unit from
// U+0000 to U+0020 at both ends; lower-casing changes A to Z and nothing else.
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

template <typename Char>
std::basic_string_view<Char> Trimmed(std::basic_string_view<Char> text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<std::make_unsigned_t<Char>>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<std::make_unsigned_t<Char>>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

inline std::u16string_view Trimmed(const std::u16string& text) {
  return Trimmed(std::u16string_view(text));
}
inline std::string_view Trimmed(const std::string& text) { return Trimmed(std::string_view(text)); }

// True when nothing is left once trimmed.
template <typename Text>
bool IsBlank(const Text& text) {
  return Trimmed(text).empty();
}

std::u16string LowerCasedAscii(std::u16string_view text);

// Trimmed, then lower-cased: what both the pattern and the candidate become before a match.
std::u16string FoldedForMatching(std::u16string_view text);

}  // namespace tessaly
