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

// Creates `folder` and every missing parent, outermost first. Callers test FolderExists
// afterwards; the answer is the system's reason why the last level that could not be made
// failed (empty when every attempt succeeded), for the message when the folder is missing.
std::string CreateFolderTree(const std::string& folder);

// The root the folder field starts at ("/" on POSIX, the system drive's root on Windows).
std::string SystemRootFolder();

}  // namespace tessaly::platform
