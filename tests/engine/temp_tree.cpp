/*
 * Gives a test a folder of its own on disk and fills it with files, folders and links. The
 * constructor makes the folder and the destructor removes it with all it holds. Most methods take
 * a path relative to the root with forward slashes, which Path() turns into a full native one.
 * Paths travel as UTF-8 strings and become filesystem paths only in NativePath().
 */
#include "temp_tree.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/path_rules.h"

namespace fs = std::filesystem;

namespace tessaly::testing {

namespace {

// u8string() yields char8_t, which does not convert to std::string, so the bytes are copied over
// unchanged.
std::string EngineText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder of a fresh random name: made here, so no other test can own it.
fs::path MakeUniqueFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "tessaly-tree-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    const fs::path candidate = fs::temp_directory_path() / name;
    // create_directory returns false for a folder that already exists, so a name in use leads to
    // another attempt and is never shared.
    if (fs::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("no fresh temporary folder could be made");
}

}  // namespace

fs::path NativePath(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

TempTree::TempTree() {
  // Path() appends straight to root_, so the root must end with a separator.
  root_ = platform::WithTrailingSeparator(EngineText(MakeUniqueFolder().make_preferred()));
}

TempTree::~TempTree() {
  std::error_code ignored;
  // Make everything writable again so a test that locked something cannot leave it behind.
  for (auto it = fs::recursive_directory_iterator(
           NativePath(root_), fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Setting permissions follows a link, which could change a file outside the tree.
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  // The error code keeps a failed removal from throwing out of the destructor.
  fs::remove_all(NativePath(root_), ignored);
}

std::string TempTree::Path(const std::string& relative) const {
  std::string path = root_ + relative;
  // Only the part behind the root is rewritten.
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(root_.size()), path.end(), '/',
               platform::kPathSeparator);
  return path;
}

void TempTree::File(const std::string& relative, const std::string& content) {
  const fs::path path = NativePath(Path(relative));
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void TempTree::SizedFile(const std::string& relative, std::int64_t size) {
  File(relative);
  fs::resize_file(NativePath(Path(relative)), static_cast<std::uintmax_t>(size));
}

void TempTree::WriteAt(const std::string& relative, std::int64_t offset,
                       const std::string& content) {
  // Opening for both reading and writing keeps the present content, where out alone would empty
  // the file; a missing file is not created.
  std::fstream file(NativePath(Path(relative)), std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // The bytes may still sit in the buffer, so a failed write might show only after the flush.
  file.flush();
  if (!file) throw std::runtime_error("could not write inside " + relative);
}

void TempTree::Folder(const std::string& relative) {
  fs::create_directories(NativePath(Path(relative)));
}

void TempTree::Link(const std::string& relative, const std::string& target) {
  const fs::path path = NativePath(Path(relative));
  fs::create_directories(path.parent_path());
  // The target is stored as given, not placed under the root: a relative one is resolved from the
  // link's own folder.
  fs::create_symlink(NativePath(target), path);
}

void TempTree::MakeReadOnly(const std::string& relative) {
  fs::permissions(NativePath(Path(relative)),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool CanOpenForWriting(const std::string& path) {
  // Append mode keeps the probe from emptying the file, though it creates one that is missing.
  return std::ofstream(NativePath(path), std::ios::binary | std::ios::app).is_open();
}

}  // namespace tessaly::testing
