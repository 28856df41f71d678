// Trees deeper than any path the system takes whole: made and removed relative to each
// folder's descriptor, one level at a time, as a hostile user could make them.
#pragma once

#include <functional>
#include <string>

#include "platform/open_folder.h"

namespace tessaly::testing {

// Makes `levels` folders named `name`, each inside the one before, below the folder `top`
// (ending with "/"), holding one descriptor at a time. `atLevel` is called in each folder,
// `top` first (level 0) and the bottom last (level `levels`), with its descriptor. Answers the
// bottom's full path (ending with "/"), or the empty text when a folder could not be made.
std::string MakeFolderChain(const std::string& top, int levels, const std::string& name,
                            const std::function<void(int folderFd, int level)>& atLevel = {});

// Writes the file `name` into the open folder `folderFd`; false when it could not.
bool WriteFileIn(int folderFd, const std::string& name, const std::string& content = "");

// Removes the tree at `path` however deep it is.
void RemoveDeepTree(const std::string& path);

// The folder at `path` as the walk identifies it (device and inode); unknown where it cannot
// be asked.
platform::FolderIdentity IdentityOfPath(const std::string& path);

}  // namespace tessaly::testing
