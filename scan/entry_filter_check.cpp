/*
 * Applies the depth, exclusion, size and time filters to the entries of one folder, dropping
 * subfolders in place and giving a file a verdict. Callers pass the containing folder's depth, so
 * entries are tested at one more. Subfolders and files share one helper for the patterns.
 */
#include "scan/entry_filter_check.h"

#include <algorithm>

namespace tessaly {

EntryFilterCheck::EntryFilterCheck(const EntryFilters& filters, std::size_t rootLength)
    : filters_(filters), rootLength_(rootLength) {}

bool EntryFilterCheck::Excluded(std::string_view name, std::string_view folderPath,
                                bool folder) const {
  if (filters_.exclusions.Empty()) return false;
  // With the root "/a/" the length is 3, so "c.txt" in "/a/b/" is matched as "b/c.txt", and in the
  // root itself as "c.txt".
  const std::string_view below =
      folderPath.size() > rootLength_ ? folderPath.substr(rootLength_) : std::string_view();
  relative_.assign(below).append(name);
  return filters_.exclusions.Excludes(name, relative_, folder);
}

std::size_t EntryFilterCheck::PruneSubfolders(std::vector<platform::DirectoryEntry>& subfolders,
                                              std::string_view folderPath, int depth) const {
  // With a greatest depth of 2, subfolders at depth 1 stay and those at depth 2 go. The latter are
  // not counted, as no pattern left them out.
  if (!filters_.depth.Enters(depth + 1)) {
    subfolders.clear();
    return 0;
  }
  if (filters_.exclusions.Empty()) return 0;
  const auto kept = std::remove_if(subfolders.begin(), subfolders.end(),
                                   [&](const platform::DirectoryEntry& subfolder) {
                                     return Excluded(subfolder.Name, folderPath, true);
                                   });
  // Counted before the erase, which invalidates `kept`.
  const auto excluded = static_cast<std::size_t>(subfolders.end() - kept);
  subfolders.erase(kept, subfolders.end());
  return excluded;
}

EntryFilterCheck::Verdict EntryFilterCheck::CheckFile(const platform::DirectoryEntry& file,
                                                      std::string_view folderPath,
                                                      int depth) const {
  if (!filters_.depth.Keeps(depth + 1)) return Verdict::Outside;
  // The first failing test decides: a file that is both left out by a pattern and too small is
  // reported as Excluded.
  if (Excluded(file.Name, folderPath, false)) return Verdict::Excluded;
  if (filters_.size.Active() && !filters_.size.Contains(static_cast<std::uint64_t>(file.Size))) {
    return Verdict::Outside;
  }
  if (filters_.time.Active()) {
    if (!file.TimeKnown) {
      return filters_.time.field == FileTimeField::Born ? Verdict::BirthTimeUnknown
                                                        : Verdict::Outside;
    }
    if (!filters_.time.Contains(file.Time)) return Verdict::Outside;
  }
  return Verdict::Kept;
}

}  // namespace tessaly
