// Network file systems (nfs, cifs, sshfs and the like) mounted below the searched folder are
// not entered, as a search of the system drive on Windows never reaches a network share: a
// sweep must not walk other machines' disks, nor hang on a server that does not answer. A
// search of such a mount itself walks it.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/open_folder.h"

namespace tessaly::platform {

// The name of the network file system whose root is the open folder `fd` (status `status`),
// such as "nfs4" or "sshfs"; empty for any other folder. Asked only where the device differs
// from the parent folder's.
std::string NetworkFileSystemAt(int fd, const struct stat& status);

// Lets a test have folders taken for network file systems' mount points without mounting
// one: while set, a folder for which it answers a name counts as the root of that file system,
// whatever its device. An empty function restores the plain rule.
void SetNetworkFolderTestSeam(std::function<std::string(const FolderIdentity&)> networkType);

// The name the seam gives the sub-folder `identity`, or empty.
std::string SeamNetworkType(const FolderIdentity& identity);

}  // namespace tessaly::platform
