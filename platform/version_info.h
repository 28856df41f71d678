// A file's version information as the system offers it: the whole block loaded into a buffer
// of our own, and values looked up in it by sub-block path ("\VarFileInfo\Translation",
// "\StringFileInfo\040904E4\CompanyName"). Keys compare without regard to letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_location.h"
#include "platform/read_failure.h"

namespace tessaly::platform {

using VersionInfoBlock = std::vector<std::uint8_t>;

// Empty when the location is empty, the file cannot be read or has no version information;
// `failure` (when given) receives why a file could not be read.
VersionInfoBlock LoadVersionInfoBlock(const FileLocation& file,
                                      std::optional<ReadFailure>* failure = nullptr);

struct VersionValue {
  const std::uint8_t* data = nullptr;  // inside the block
  std::size_t length = 0;              // as the block gives it: code units for text, else bytes
  std::size_t readable = 0;            // bytes from `data` that lie inside the block, however long
                                       // the value claims to be
};

// Nothing when the path leads to no value.
std::optional<VersionValue> QueryVersionValue(const VersionInfoBlock& block,
                                              std::u16string_view subBlock);

}  // namespace tessaly::platform
