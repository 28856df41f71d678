/*
 * Tracks the open folders along one downward path as a stack of levels, with a queue recording the
 * order in which they were opened. Push and Reopen store a folder in its level and pass it to
 * Held, which evicts from the front of the queue once the count exceeds the limit. Queue entries
 * are not removed when a level loses its folder, so each is checked against the level's serial
 * before use. Pop and Carry move the deepest folder into a single carried slot, from which Reopen
 * first tries to climb. Apart from Push, the operations on the deepest level need at least one
 * level to exist.
 */
#include "scan/folder_descriptor_cache.h"

#include <algorithm>

namespace tessaly {

FolderDescriptorCache::FolderDescriptorCache(std::size_t limit, bool foldersHoldDescriptors,
                                             std::function<void()> letGoElsewhere)
    : limit_(limit),
      foldersHoldDescriptors_(foldersHoldDescriptors),
      letGoElsewhere_(std::move(letGoElsewhere)) {}

void FolderDescriptorCache::Push(platform::FolderRef folder, std::string name, bool throughLink,
                                 std::size_t pathLength) {
  if (levels_.empty()) searched_ = folder;
  Level level;
  // Read before the move below empties `folder`; the identity outlives the open folder and is what
  // a later reopening is checked against.
  level.identity = folder ? folder->Identity() : platform::FolderIdentity{};
  level.folder = std::move(folder);
  level.name = std::move(name);
  level.throughLink = throughLink;
  level.pathLength = pathLength;
  // A sibling pushed at the same depth gets a new serial, so an old place such as {3, 7} no longer
  // matches level 3 once its serial is 9.
  level.serial = ++levelsMade_;
  levels_.push_back(std::move(level));
  if (levels_.back().folder) Held(levels_.size() - 1);
}

void FolderDescriptorCache::Pop() {
  Carry();
  levels_.pop_back();
  while (!heldOrder_.empty() && !IsHeld(heldOrder_.back())) heldOrder_.pop_back();
}

// Climbing one level costs one call, opening down from the searched folder one per level.
void FolderDescriptorCache::Carry() {
  const std::size_t deepest = levels_.size() - 1;
  Level& level = levels_[deepest];
  // An already carried or let go level returns here with carried_ untouched, so Carry followed by
  // Pop lowers heldCount_ only once.
  if (!level.folder || !foldersHoldDescriptors_) return;
  carried_ = std::move(level.folder);
  carriedLevel_ = deepest;
  --heldCount_;
}

void FolderDescriptorCache::Held(std::size_t level) {
  ++heldCount_;
  heldOrder_.push_back({level, levels_[level].serial});
  if (!foldersHoldDescriptors_) return;
  // With limit 2 and levels 0 and 1 open, pushing level 2 makes the count 3: level 0's place is
  // dropped without closing it, then level 1 is let go and the count is 2 again.
  while (heldCount_ > limit_ && !heldOrder_.empty()) {
    const HeldPlace oldest = heldOrder_.front();
    // The folder just opened is never evicted, so with limit 1 both it and the searched folder
    // stay open.
    if (oldest.first == level) break;
    heldOrder_.pop_front();
    if (IsHeld(oldest)) LetGo(oldest.first);
  }
}

bool FolderDescriptorCache::IsHeld(const HeldPlace& place) const {
  const auto [level, serial] = place;
  // Level 0 answers false even while open, which keeps it out of every eviction.
  return level > 0 && level < levels_.size() && levels_[level].serial == serial &&
         levels_[level].folder;
}

void FolderDescriptorCache::LetGo(std::size_t level) {
  Level& held = levels_[level];
  if (level == 0 || !held.folder || !foldersHoldDescriptors_) return;
  held.folder.reset();
  --heldCount_;
}

// Only the levels in heldOrder_ can hold a folder; the places it drops (of levels let go, left
// or carried) were each put there once.
void FolderDescriptorCache::LetGoAllButDeepest() {
  const std::size_t deepest = levels_.size() - 1;
  bool deepestHeld = false;
  std::uint64_t deepestSerial = 0;
  for (const HeldPlace& place : heldOrder_) {
    if (!IsHeld(place)) continue;
    if (place.first == deepest) {
      deepestHeld = true;
      deepestSerial = place.second;
    } else {
      LetGo(place.first);
    }
  }
  heldOrder_.clear();
  // The deepest level's place must survive the clearing, or Held could not find that folder to
  // evict later.
  if (deepestHeld) heldOrder_.push_back({deepest, deepestSerial});
  carried_.reset();
}

platform::FolderReopening FolderDescriptorCache::Reopen(const std::string& path) {
  const std::size_t deepest = levels_.size() - 1;
  Level& level = levels_[deepest];
  if (level.folder) return {level.folder, {}};
  if (!level.identity.known) return {};
  platform::FolderReopening reopened = ClimbBackTo(deepest, path);
  if (!reopened.folder) reopened = OpenDownTo(deepest, path);
  if (!reopened.folder && reopened.problem.descriptorsRanShort) {
    LetGoAllButDeepest();
    if (letGoElsewhere_) letGoElsewhere_();
    // Only the way down is retried, because LetGoAllButDeepest has emptied carried_.
    reopened = OpenDownTo(deepest, path);
  }
  if (!reopened.folder) return reopened;
  level.folder = reopened.folder;
  Held(deepest);
  return reopened;
}

platform::FolderReopening FolderDescriptorCache::ClimbBackTo(std::size_t level,
                                                             const std::string& path) const {
  platform::FolderReopening reopened;
  if (!carried_ || carriedLevel_ <= level) return reopened;
  platform::FolderRef from = carried_;
  std::size_t levels = carriedLevel_ - level;
  const std::string levelPath = path.substr(0, levels_[level].pathLength);
  while (levels > 0) {
    // Climbing from level 2500 to level 200 takes steps of 1000, 1000 and 300.
    const std::size_t step = std::min(levels, kMaxLevelsPerClimb);
    levels -= step;
    // Only the folder climbed to in the end must be the one let go; on the way, the target's
    // identity is unknown and any answer merely ends in a mismatch.
    const platform::FolderIdentity expected =
        levels == 0 ? levels_[level].identity : platform::FolderIdentity{};
    reopened = platform::ReopenAncestor(*from, step, levelPath, expected);
    if (!reopened.folder) return reopened;
    from = reopened.folder;
  }
  return reopened;
}

platform::FolderReopening FolderDescriptorCache::OpenDownTo(std::size_t level,
                                                            const std::string& path) const {
  // If level 3 is the nearest one open and level 5 is wanted, 4 and then 5 are opened by name;
  // level 4's folder is not stored back in its level.
  std::size_t open = level;
  while (open > 0 && !levels_[open].folder) --open;
  platform::FolderReopening reopened;
  // Level 0's folder may be carried; the searched folder stays open in searched_ all the same.
  platform::FolderRef from = open == 0 ? searched_ : levels_[open].folder;
  if (!from) return reopened;
  for (std::size_t below = open + 1; below <= level; ++below) {
    const Level& step = levels_[below];
    reopened = platform::ReopenSubfolder(*from, step.name, path.substr(0, step.pathLength),
                                         step.throughLink, step.identity);
    if (!reopened.folder) return reopened;
    from = reopened.folder;
  }
  return reopened;
}

}  // namespace tessaly
