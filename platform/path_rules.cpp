/*
 * Cuts a path in two by scanning back from its end for the last separator. Both parts use that one
 * length, so joined they give the path back.
 */
#include "platform/path_rules.h"

namespace tessaly::platform {

namespace {
bool EndsFolderPart(char c) {
#ifdef _WIN32
  // "C:a.txt" splits into "C:" and "a.txt".
  return c == '\\' || c == ':';
#else
  return c == '/';
#endif
}
}  // namespace

std::size_t FolderPartLength(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (EndsFolderPart(path[i - 1])) return i;
  }
  return 0;
}

std::string FolderPart(std::string_view path) {
  return std::string(path.substr(0, FolderPartLength(path)));
}

std::string FileNamePart(std::string_view path) {
  return std::string(path.substr(FolderPartLength(path)));
}

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != kPathSeparator) folder.push_back(kPathSeparator);
  return folder;
}

}  // namespace tessaly::platform
