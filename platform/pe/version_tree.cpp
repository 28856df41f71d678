#include "platform/pe/version_tree.h"

#include "platform/pe/little_endian.h"

namespace tessaly::platform::pe {

namespace {

constexpr std::size_t kNodeHeaderSize = 6;  // length, value length, type
constexpr std::uint16_t kTextValue = 1;

std::size_t AlignedToFour(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

char16_t FoldedAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

struct Node {
  std::size_t end = 0;  // one past the node's last byte, never past its parent's end
  std::size_t keyBegin = 0;
  std::size_t keyLength = 0;  // in code units, without the terminating zero
  std::size_t valueBegin = 0;
  std::size_t valueLength = 0;  // as the node gives it
  std::size_t childrenBegin = 0;
};

// The node at `offset`, which must end by `limit` (itself within the block).
std::optional<Node> ReadNode(const std::uint8_t* block, std::size_t offset, std::size_t limit) {
  if (offset > limit || limit - offset < kNodeHeaderSize) return std::nullopt;
  const std::size_t length = U16At(block + offset);
  if (length < kNodeHeaderSize) return std::nullopt;
  Node node;
  // A node that claims more room than its parent has is cut at the parent's end.
  node.end = length < limit - offset ? offset + length : limit;
  node.valueLength = U16At(block + offset + 2);
  const bool text = U16At(block + offset + 4) == kTextValue;

  node.keyBegin = offset + kNodeHeaderSize;
  std::size_t at = node.keyBegin;
  while (true) {
    if (node.end - at < 2) return std::nullopt;  // the key has no end inside the node
    if (U16At(block + at) == 0) break;
    at += 2;
  }
  node.keyLength = (at - node.keyBegin) / 2;
  node.valueBegin = AlignedToFour(at + 2);
  const std::size_t valueBytes = text ? node.valueLength * 2 : node.valueLength;
  node.childrenBegin = AlignedToFour(node.valueBegin + valueBytes);
  return node;
}

bool KeyEquals(const std::uint8_t* block, const Node& node, std::u16string_view key) {
  if (node.keyLength != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (FoldedAscii(U16At(block + node.keyBegin + 2 * i)) != FoldedAscii(key[i])) return false;
  }
  return true;
}

std::optional<Node> FindChild(const std::uint8_t* block, const Node& parent,
                              std::u16string_view key) {
  std::size_t at = parent.childrenBegin;
  while (at < parent.end) {
    const std::optional<Node> child = ReadNode(block, at, parent.end);
    if (!child) return std::nullopt;
    if (KeyEquals(block, *child, key)) return child;
    // Every node is at least a header long, so this always moves forward.
    at = AlignedToFour(child->end);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TreeValue> FindVersionTreeValue(const std::uint8_t* block, std::size_t size,
                                              std::u16string_view subBlock) {
  if (block == nullptr) return std::nullopt;
  std::optional<Node> node = ReadNode(block, 0, size);
  while (node && !subBlock.empty()) {
    const std::size_t separator = subBlock.find(u'\\');
    const std::u16string_view segment = subBlock.substr(0, separator);
    subBlock = separator == std::u16string_view::npos ? std::u16string_view()
                                                      : subBlock.substr(separator + 1);
    if (!segment.empty()) node = FindChild(block, *node, segment);
  }
  if (!node) return std::nullopt;
  TreeValue value;
  value.offset = node->valueBegin;
  value.length = node->valueLength;
  value.readable = node->valueBegin < node->end ? node->end - node->valueBegin : 0;
  return value;
}

}  // namespace tessaly::platform::pe
