#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string_view>
#include <unordered_map>

#include "platform/package_database.h"
#include "platform/path_rules.h"

namespace tessaly::platform {
namespace {

// The folder with its links and dot segments resolved, ending with "/"; the folder as given
// when it cannot be resolved (it may be gone while the database still lists it).
std::string ResolvedFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  if (folder.empty() || realpath(folder.c_str(), resolved) == nullptr) return folder;
  return WithTrailingSeparator(resolved);
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  content.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}

class OwnerSearch {
 public:
  explicit OwnerSearch(const std::string& path)
      : name_(FileNamePart(path)), folder_(ResolvedFolder(FolderPart(path))) {}

  // Only lines that end with the wanted name cost a folder resolution, and each listed folder
  // is resolved once, so a look-up reads the database and little else.
  bool ListNamesFile(std::string_view list) {
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find('\n', start);
      if (end == std::string_view::npos) end = list.size();
      if (Matches(list.substr(start, end - start))) return true;
      start = end + 1;
    }
    return false;
  }

 private:
  bool Matches(std::string_view line) {
    if (line.size() <= name_.size() || line.substr(line.size() - name_.size()) != name_) {
      return false;
    }
    const std::string_view listedFolder = line.substr(0, line.size() - name_.size());
    if (listedFolder.back() != '/') return false;
    auto known = resolvedFolders_.find(std::string(listedFolder));
    if (known == resolvedFolders_.end()) {
      const std::string folder(listedFolder);
      known = resolvedFolders_.emplace(folder, ResolvedFolder(folder)).first;
    }
    return known->second == folder_;
  }

  std::string name_;
  std::string folder_;
  std::unordered_map<std::string, std::string> resolvedFolders_;
};

}  // namespace

std::string DpkgInfoFolder() { return "/var/lib/dpkg/info/"; }

bool IsOwnedByInstalledPackage(const std::string& path, const std::string& infoFolder) {
  if (FileNamePart(path).empty()) return false;
  DIR* folder = opendir(infoFolder.c_str());
  if (folder == nullptr) return false;
  OwnerSearch search(path);
  const std::string base = WithTrailingSeparator(infoFolder);
  std::string content;
  bool owned = false;
  while (!owned) {
    const dirent* entry = readdir(folder);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name.size() <= 5 || name.substr(name.size() - 5) != ".list") continue;
    if (ReadWholeFile(base + entry->d_name, content)) owned = search.ListNamesFile(content);
  }
  closedir(folder);
  return owned;
}

}  // namespace tessaly::platform
