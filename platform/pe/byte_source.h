// Random access to the bytes of a file, or of memory standing in for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessaly::platform::pe {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // False unless all `count` bytes at `offset` were copied.
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    if (count > 0) std::memcpy(buffer, data_ + offset, count);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace tessaly::platform::pe
