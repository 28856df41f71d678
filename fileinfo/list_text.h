// A text taken from a digest list, as a message shows it: at most kMostQuotedBytes bytes,
// and every byte that is not printable ASCII as \xHH, so that a value from a hostile list can
// neither flood a message nor pose as other text on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly {

inline constexpr std::size_t kMostQuotedBytes = 80;

inline std::string EscapedListText(std::string_view value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char c : value.substr(0, kMostQuotedBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      text += "\\x";
      text += kDigits[byte >> 4];
      text += kDigits[byte & 15];
    }
  }
  if (value.size() > kMostQuotedBytes) text += "... (" + std::to_string(value.size()) + " bytes)";
  return text;
}

inline std::string QuotedListText(std::string_view value) {
  return "'" + EscapedListText(value) + "'";
}

}  // namespace tessaly
