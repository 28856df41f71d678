// The look-ups the program makes in a version-information block, each value's bytes touched,
// so that a value reaching outside the block is noticed by the address sanitizer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "fileinfo/version_strings.h"
#include "platform/version_info.h"

namespace tessaly::fuzz {

inline std::size_t Consume(const std::u16string& text) {
  std::size_t sum = 0;
  for (const char16_t unit : text) sum += unit;
  return sum;
}

inline std::size_t Consume(const std::optional<platform::VersionValue>& value) {
  std::size_t sum = 0;
  if (value) {
    for (std::size_t at = 0; at < value->readable; ++at) sum += value->data[at];
  }
  return sum;
}

inline void QueryAll(const platform::VersionInfoBlock& block) {
  static const char16_t* const kKeys[] = {
      u"CompanyName",    u"FileDescription",  u"FileVersion", u"InternalName",   u"LegalCopyRight",
      u"LegalTradeMark", u"OriginalFileName", u"ProductName", u"ProductVersion", u"Comments"};
  volatile std::size_t sink = 0;
  for (const char16_t* key : kKeys) sink = sink + Consume(QueryVersionString(block, key));
  sink = sink + Consume(platform::QueryVersionValue(block, u"\\"));
  sink = sink + Consume(platform::QueryVersionValue(block, u"\\VarFileInfo\\Translation"));
}

}  // namespace tessaly::fuzz
