/*
 * Packs paths into blocks of characters and joins them again on request. Append splits a path, and
 * AppendParts puts the pieces into blocks through Store. Entries and folder views point straight
 * into the blocks, so stored characters must not move and blocks_ must keep hold of every block
 * still pointed into. lastBlockSize_ and lastBlockUsed_ describe the free room in blocks_.back()
 * and have to change together with it.
 */
#include "results/path_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessaly {

namespace {

// Where the folder part ends: after the last separator of either system. Splitting is only
// a way to store the path; the two parts put together give its bytes back whatever they are.
std::size_t FolderLength(std::string_view path) {
  // "C:\a/b.txt" gives 5, the length of "C:\a/"; a path that ends in a separator gets an empty
  // name.
  const std::size_t last = path.find_last_of("/\\");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

// With both counters at zero, the next bytes to be stored open a new block. Otherwise both lists
// would write their paths into the same free bytes.
PathList::PathList(const PathList& other)
    : entries_(other.entries_), folders_(other.folders_), blocks_(other.blocks_) {
  // No room: the shared blocks stay as they are.
  lastBlockSize_ = lastBlockUsed_ = 0;
}

PathList::PathList(PathList&& other) noexcept
    : entries_(std::exchange(other.entries_, {})),
      folders_(std::exchange(other.folders_, {})),
      blocks_(std::exchange(other.blocks_, {})),
      lastBlockSize_(std::exchange(other.lastBlockSize_, 0)),
      lastBlockUsed_(std::exchange(other.lastBlockUsed_, 0)) {}

// Each value is taken out before it is assigned, so a list moved onto itself keeps its paths.
PathList& PathList::operator=(PathList&& other) noexcept {
  entries_ = std::exchange(other.entries_, {});
  folders_ = std::exchange(other.folders_, {});
  blocks_ = std::exchange(other.blocks_, {});
  lastBlockSize_ = std::exchange(other.lastBlockSize_, 0);
  lastBlockUsed_ = std::exchange(other.lastBlockUsed_, 0);
  return *this;
}

// The copy is complete before this list changes, so a failed allocation leaves the old paths in
// place.
PathList& PathList::operator=(const PathList& other) {
  if (this != &other) *this = PathList(other);
  return *this;
}

const char* PathList::Store(std::string_view bytes) {
  // With 65530 of the first 65536 bytes used, a name of 10 bytes does not fit: it opens a block of
  // 1 MiB and the last 6 bytes stay unused. Bytes longer than a block get one of exactly their
  // size.
  if (blocks_.empty() || lastBlockSize_ - lastBlockUsed_ < bytes.size()) {
    const std::size_t size = std::max(bytes.size(), blocks_.empty() ? kFirstBlockSize : kBlockSize);
    blocks_.push_back(std::shared_ptr<char[]>(new char[size]));
    lastBlockSize_ = size;
    lastBlockUsed_ = 0;
  }
  char* place = blocks_.back().get() + lastBlockUsed_;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!bytes.empty()) std::memcpy(place, bytes.data(), bytes.size());
  lastBlockUsed_ += bytes.size();
  return place;
}

void PathList::AppendParts(std::string_view folder, std::string_view name) {
  // Only the latest folder is compared, so a folder that comes back after another one is stored
  // again.
  if (folders_.empty() || folders_.back() != folder)
    folders_.emplace_back(Store(folder), folder.size());
  entries_.push_back(Entry{Store(name), static_cast<std::uint32_t>(name.size()),
                           static_cast<std::uint32_t>(folders_.size() - 1)});
}

void PathList::Append(std::string_view path) {
  const std::size_t folderLength = FolderLength(path);
  AppendParts(path.substr(0, folderLength), path.substr(folderLength));
}

void PathList::Append(const PathList& other) {
  for (const Entry& entry : other.entries_)
    AppendParts(other.folders_[entry.folder], std::string_view(entry.name, entry.nameSize));
}

void PathList::Append(PathList&& other) {
  if (entries_.empty() && blocks_.empty()) {
    *this = std::move(other);
    return;
  }
  // Taking blocks over leaves the rest of this list's last block unused (address space, not
  // memory: untouched pages are never made resident), so small batches are copied.
  if (other.blocks_.size() < 2) {
    Append(static_cast<const PathList&>(other));
    other.ClearKeepingRoom();
    return;
  }
  const auto folderBase = static_cast<std::uint32_t>(folders_.size());
  folders_.insert(folders_.end(), other.folders_.begin(), other.folders_.end());
  const std::size_t first = entries_.size();
  entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
  // The indices counted from the start of the other list's folders. With 3 folders already here,
  // its folder 0 is now folder 3.
  for (std::size_t i = first; i < entries_.size(); ++i) entries_[i].folder += folderBase;
  // The other list's blocks must come last, because the counters taken over below describe its
  // last block.
  blocks_.insert(blocks_.end(), std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  lastBlockSize_ = other.lastBlockSize_;
  lastBlockUsed_ = other.lastBlockUsed_;
  other.Clear();
}

std::string PathList::operator[](std::size_t position) const {
  const Entry& entry = entries_[position];
  const std::string_view folder = folders_[entry.folder];
  std::string path;
  path.reserve(folder.size() + entry.nameSize);
  path.append(folder).append(entry.name, entry.nameSize);
  return path;
}

// The characters and the folder stay stored, so the folder indices of the other entries remain
// right.
void PathList::Remove(std::size_t position) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
}

void PathList::Clear() { *this = PathList(); }

void PathList::ClearKeepingRoom() {
  entries_.clear();
  folders_.clear();
  // Starting a shared block over would overwrite paths that a copy still reads. A size of zero
  // marks a last block taken over by copying, whose room is not known here.
  if (blocks_.empty() || blocks_.back().use_count() > 1 || lastBlockSize_ == 0) {
    Clear();
    return;
  }
  std::shared_ptr<char[]> last = std::move(blocks_.back());
  blocks_.clear();
  blocks_.push_back(std::move(last));
  lastBlockUsed_ = 0;
}

}  // namespace tessaly
