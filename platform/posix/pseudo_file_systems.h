// Kernel pseudo file systems (proc, sysfs, devtmpfs and the like) hold no files of the user's;
// a folder that is the mount point of one counts as a system folder, which the walk never
// enters below the searched folder.
#pragma once

#include <sys/stat.h>

#include <functional>

#include "platform/open_folder.h"

namespace tessaly::platform {

// Whether the open folder `fd`, whose status is `status`, is the root of a pseudo file system.
// Asked only where the device differs from the parent folder's, so the cost is one question
// per mount, not per folder.
bool IsPseudoFileSystemRoot(int fd, const struct stat& status);

// Lets a test have folders taken for pseudo file systems' mount points without mounting one:
// while set, a folder for which it answers true counts as one, whatever its device. An empty
// function restores the plain rule.
void SetPseudoFolderTestSeam(std::function<bool(const FolderIdentity&)> isPseudo);

// Whether the seam calls the sub-folder `identity` a pseudo file system's mount point.
bool SeamCallsPseudo(const FolderIdentity& identity);

}  // namespace tessaly::platform
