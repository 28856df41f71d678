/*
 * Answers reads from a block taken once from the start of a file, and passes on to the file what
 * does not lie wholly in that block.
 */
#include "fileinfo/file_front.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

FileFront::FileFront(platform::FilePieces& file) : file_(file) {
  const std::int64_t size = file.Size();
  if (size <= 0) return;
  front_.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, kSize)));
  // With the front emptied, Within refuses every request for one byte or more, and ReadAt turns to
  // the file.
  if (!file.ReadAt(0, front_.data(), front_.size())) front_.clear();
}

std::uint64_t FileFront::Size() const {
  return file_.Size() < 0 ? 0 : static_cast<std::uint64_t>(file_.Size());
}

bool FileFront::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  if (const std::uint8_t* bytes = Within(offset, count)) {
    if (count > 0) std::memcpy(buffer, bytes, count);
    return true;
  }
  if (offset > Size()) return false;
  return file_.ReadAt(static_cast<std::int64_t>(offset), buffer, count);
}

const std::uint8_t* FileFront::Within(std::uint64_t offset, std::size_t count) const {
  // Subtracting after the offset is checked cannot wrap, as a sum could: at offset 32760 of a full
  // front 8 bytes fit, 9 do not.
  if (offset > front_.size() || count > front_.size() - offset) return nullptr;
  return front_.data() + offset;
}

}  // namespace tessaly
