// Reading a file in pieces on Windows: a read-only mapping of the whole file, one view of at
// most 1 MiB at a time. The file is opened shared for reading only, so no one writes it
// while its digest is taken.
#include <windows.h>

#include "platform/file_pieces.h"
#include "platform/file_reading_record.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

class MappedFilePieces final : public FilePieces {
 public:
  MappedFilePieces(HANDLE file, HANDLE mapping, std::int64_t size)
      : file_(file), mapping_(mapping), size_(size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    granularity_ = system.dwAllocationGranularity;
  }
  ~MappedFilePieces() override {
    ReleaseView();
    if (mapping_ != nullptr) CloseHandle(mapping_);
    CloseHandle(file_);
  }
  MappedFilePieces(const MappedFilePieces&) = delete;
  MappedFilePieces& operator=(const MappedFilePieces&) = delete;

  std::int64_t Size() const override { return size_; }

  void ExpectSequentialReading() override {}  // views are read in order already

  const std::uint8_t* Piece(std::int64_t offset, std::size_t count) override {
    ReleaseView();
    if (mapping_ == nullptr || count == 0 || count > kMaxPieceSize || offset < 0 ||
        offset > size_ - static_cast<std::int64_t>(count)) {
      return nullptr;
    }
    // A view starts at a multiple of the allocation granularity; the digests' offsets are
    // multiples of 1 MiB and so need no shift.
    const std::int64_t start = offset - offset % granularity_;
    const std::size_t shift = static_cast<std::size_t>(offset - start);
    view_ = MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                          static_cast<DWORD>(start & 0xFFFFFFFF), count + shift);
    if (view_ == nullptr) {
      Fail(ReadFailure::Kind::Read, win32::ErrorText(GetLastError()));
      return nullptr;
    }
    CountBytesRead(count);
    return static_cast<const std::uint8_t*>(view_) + shift;
  }

  bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    LARGE_INTEGER position;
    position.QuadPart = offset;
    if (!SetFilePointerEx(file_, position, nullptr, FILE_BEGIN)) return false;
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(count < kMaxPieceSize ? count : kMaxPieceSize);
      if (!ReadFile(file_, out, want, &got, nullptr)) {
        Fail(ReadFailure::Kind::Read, win32::ErrorText(GetLastError()));
        return false;
      }
      if (got == 0) return false;  // the file ends early
      CountBytesRead(got);
      out += got;
      count -= got;
    }
    return true;
  }

 private:
  void ReleaseView() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    view_ = nullptr;
  }

  HANDLE file_;
  HANDLE mapping_;  // none for a file of length zero
  std::int64_t size_;
  std::int64_t granularity_ = 65536;
  void* view_ = nullptr;
};

}  // namespace

std::unique_ptr<FilePieces> OpenFilePieces(const FileLocation& location,
                                           std::optional<ReadFailure>* failure) {
  const std::string& path = location.path;
  if (path.empty()) return nullptr;
  const HANDLE file = CreateFileW(win32::ToWidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (failure) *failure = ReadFailure{ReadFailure::Kind::Open, win32::ErrorText(GetLastError())};
    return nullptr;
  }
  LARGE_INTEGER size;
  // Pipes, consoles and devices are no files to take a digest of.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return nullptr;
  }
  HANDLE mapping = nullptr;
  if (size.QuadPart > 0) {
    mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
      CloseHandle(file);
      return nullptr;
    }
  }
  CountFileOpened();
  return std::make_unique<MappedFilePieces>(file, mapping, size.QuadPart);
}

bool MeansDescriptorsRanShort(const std::string& reason) {
  return !reason.empty() && reason == win32::ErrorText(ERROR_TOO_MANY_OPEN_FILES);
}

}  // namespace tessaly::platform
