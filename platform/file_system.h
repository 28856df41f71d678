// File-system questions and changes the engine needs beyond reading folders.
#pragma once

#include <string>

namespace tessaly::platform {

// The folder test of Search: true when `path`, as typed, names an existing folder (a link
// to a folder included, if it can be opened).
bool SearchFolderExists(const std::string& path);

// True only for an existing folder.
bool FolderExists(const std::string& path);

// True only for an existing file, never for a folder.
bool FileExists(const std::string& path);

// Creates `folder` and every missing parent, outermost first. A level that cannot be made
// does not stop the attempt (a drive or a share's server name is no folder to make); callers
// test FolderExists afterwards, and `failure`, when given, receives the system's words for
// the last level that could not be made.
void CreateFolderTree(const std::string& folder, std::string* failure = nullptr);

// The root the folder field starts at ("/" on POSIX, the system drive's root on Windows).
std::string SystemRootFolder();

}  // namespace tessaly::platform
