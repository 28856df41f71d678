// Look-ups in a version-information block: a tree of nodes, each a length, a value length, a
// type, a UTF-16 key ending with a zero code unit, a value and its children, every part
// aligned to four bytes. Nothing outside the block is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly::platform::pe {

struct TreeValue {
  std::size_t offset = 0;    // where the value begins in the block
  std::size_t length = 0;    // as the node gives it: code units for text, else bytes
  std::size_t readable = 0;  // bytes from `offset` to the end of the node
};

// Follows `subBlock` ("\" alone is the root's value), comparing keys without regard to
// the case of A to Z. Nothing when the path leads nowhere or the tree is malformed on it.
std::optional<TreeValue> FindVersionTreeValue(const std::uint8_t* block, std::size_t size,
                                              std::u16string_view subBlock);

}  // namespace tessaly::platform::pe
