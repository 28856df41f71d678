#include "temp_tree.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tessaly::testing {

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "tessaly-tree-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern + "/";
}

TempTree::~TempTree() {
  std::error_code ignored;
  // Make everything writable again so a test that locked a folder cannot leave it behind.
  for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

void TempTree::File(const std::string& relative, const std::string& content) {
  const fs::path path = root_ + relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void TempTree::SizedFile(const std::string& relative, std::int64_t size) {
  File(relative);
  fs::resize_file(root_ + relative, static_cast<std::uintmax_t>(size));
}

void TempTree::Folder(const std::string& relative) { fs::create_directories(root_ + relative); }

void TempTree::Link(const std::string& relative, const std::string& target) {
  const fs::path path = root_ + relative;
  fs::create_directories(path.parent_path());
  fs::create_symlink(target, path);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace tessaly::testing
