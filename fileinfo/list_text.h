// A text taken from a digest list, as a message shows it: at most kMostQuotedBytes bytes,
// escaped by the one rule for everything shown of a file (platform/escaped_text.h), so that
// a value from a hostile list can neither flood a message nor pose as other text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/escaped_text.h"

namespace tessaly {

inline constexpr std::size_t kMostQuotedBytes = 80;

inline std::string EscapedListText(std::string_view value) {
  std::string text = platform::ShownText(value.substr(0, kMostQuotedBytes));
  if (value.size() > kMostQuotedBytes) text += "... (" + std::to_string(value.size()) + " bytes)";
  return text;
}

inline std::string QuotedListText(std::string_view value) {
  return "'" + EscapedListText(value) + "'";
}

}  // namespace tessaly
