// Which files the installed packages own, read from dpkg's database: one "<package>.list"
// file per package in its info folder, one installed path a line.
#pragma once

#include <string>

namespace tessaly::platform {

// The info folder of the system's dpkg database, ending with "/".
std::string DpkgInfoFolder();

// True when a "*.list" file in `infoFolder` names `path`. Both sides are compared with their
// folder part resolved (links and "." or ".." in the folders followed, the name itself kept),
// so a file found under /usr/bin still matches a package that lists it under /bin on a
// merged-/usr system. A missing or unreadable database owns nothing.
bool IsOwnedByInstalledPackage(const std::string& path, const std::string& infoFolder);

}  // namespace tessaly::platform
