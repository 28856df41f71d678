#include "results/path_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessaly {

PathList::PathList(const PathList& other) : paths_(other.paths_), blocks_(other.blocks_) {
  // No room: the shared blocks stay as they are.
  lastBlockSize_ = lastBlockUsed_ = 0;
}

PathList::PathList(PathList&& other) noexcept
    : paths_(std::exchange(other.paths_, {})),
      blocks_(std::exchange(other.blocks_, {})),
      lastBlockSize_(std::exchange(other.lastBlockSize_, 0)),
      lastBlockUsed_(std::exchange(other.lastBlockUsed_, 0)) {}

PathList& PathList::operator=(PathList&& other) noexcept {
  paths_ = std::exchange(other.paths_, {});
  blocks_ = std::exchange(other.blocks_, {});
  lastBlockSize_ = std::exchange(other.lastBlockSize_, 0);
  lastBlockUsed_ = std::exchange(other.lastBlockUsed_, 0);
  return *this;
}

PathList& PathList::operator=(const PathList& other) {
  if (this != &other) *this = PathList(other);
  return *this;
}

void PathList::Append(std::string_view path) {
  if (blocks_.empty() || lastBlockSize_ - lastBlockUsed_ < path.size()) {
    const std::size_t size = std::max(path.size(), blocks_.empty() ? kFirstBlockSize : kBlockSize);
    blocks_.push_back(std::shared_ptr<char[]>(new char[size]));
    lastBlockSize_ = size;
    lastBlockUsed_ = 0;
  }
  char* place = blocks_.back().get() + lastBlockUsed_;
  if (!path.empty()) std::memcpy(place, path.data(), path.size());
  lastBlockUsed_ += path.size();
  paths_.emplace_back(place, path.size());
}

void PathList::Append(const PathList& other) {
  // No reserve to the exact size here: a list that takes batch after batch would then be
  // moved to new memory at every batch instead of now and then.
  for (const std::string_view path : other.paths_) Append(path);
}

void PathList::Append(PathList&& other) {
  if (paths_.empty() && blocks_.empty()) {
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
  paths_.insert(paths_.end(), other.paths_.begin(), other.paths_.end());
  blocks_.insert(blocks_.end(), std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  lastBlockSize_ = other.lastBlockSize_;
  lastBlockUsed_ = other.lastBlockUsed_;
  other.Clear();
}

void PathList::Remove(std::size_t position) {
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(position));
}

void PathList::Clear() { *this = PathList(); }

void PathList::ClearKeepingRoom() {
  paths_.clear();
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
