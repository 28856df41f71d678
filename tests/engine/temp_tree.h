// A real folder tree under the temporary folder, removed again when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tessaly::testing {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The root, ending with the system's separator.
  const std::string& Root() const { return root_; }
  // `relative` is written with "/"; the path uses the system's separator.
  std::string Path(const std::string& relative) const;

  // Makes the file (and its folders) with `content`.
  void File(const std::string& relative, const std::string& content = "");
  // Makes a file of `size` bytes without writing them (a sparse file).
  void SizedFile(const std::string& relative, std::int64_t size);
  // Overwrites the bytes at `offset` of an existing file; offsets may pass 4 GiB.
  void WriteAt(const std::string& relative, std::int64_t offset, const std::string& content);
  void Folder(const std::string& relative);
  void Link(const std::string& relative, const std::string& target);
  // Takes every write permission away (on Windows: the read-only attribute).
  void MakeReadOnly(const std::string& relative);

 private:
  std::string root_;
};

// The path object for an engine path (UTF-8 on every system).
std::filesystem::path NativePath(const std::string& path);

// The whole content of a file.
std::string ReadWholeFile(const std::string& path);

// Whether the file can still be opened for writing: true after MakeReadOnly where the test
// runs with rights that ignore permissions (root on POSIX, and so Wine run by root).
bool CanOpenForWriting(const std::string& path);

}  // namespace tessaly::testing
