// A real folder tree under the temporary folder, removed again when the test ends.
#pragma once

#include <cstdint>
#include <string>

namespace tessaly::testing {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The root, ending with "/".
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + relative; }

  // Makes the file (and its folders) with `content`.
  void File(const std::string& relative, const std::string& content = "");
  // Makes a file of `size` bytes without writing them (a sparse file).
  void SizedFile(const std::string& relative, std::int64_t size);
  void Folder(const std::string& relative);
  void Link(const std::string& relative, const std::string& target);

 private:
  std::string root_;
};

// The whole content of a file.
std::string ReadWholeFile(const std::string& path);

}  // namespace tessaly::testing
