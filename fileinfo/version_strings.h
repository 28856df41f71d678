// Strings from a file's version information: the ten that the record holds, and the two that
// the publisher and description searches compare.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/version_info.h"

namespace tessaly {

struct TFileVersionInfo {
  std::u16string fCompanyName;
  std::u16string fFileDescription;
  std::u16string fFileVersion;
  std::u16string fInternalName;
  std::u16string fLegalCopyRight;
  std::u16string fLegalTradeMark;
  std::u16string fOriginalFileName;
  std::u16string fProductName;
  std::u16string fProductVersion;
  std::u16string fComments;
};

// What stands for a string the file does not have.
inline constexpr char16_t kUnknownVersionString[] = u"Unknown";

// Every field empty when the location is empty or the file has no readable version information;
// `failure` (when given) receives why a file could not be read.
TFileVersionInfo ReadFileVersionInfo(const platform::FileLocation& file,
                                     std::optional<platform::ReadFailure>* failure = nullptr);

// The value of `key` in the string table of the block's first translation entry, up to its
// first zero code unit; empty when there is none.
std::u16string QueryVersionString(const platform::VersionInfoBlock& block, std::u16string_view key);

// The field as read, or "Unknown" when it is blank.
std::u16string GetFileCompanyName(const platform::FileLocation& file,
                                  std::optional<platform::ReadFailure>* failure = nullptr);
std::u16string GetFileDescription(const platform::FileLocation& file,
                                  std::optional<platform::ReadFailure>* failure = nullptr);

}  // namespace tessaly
