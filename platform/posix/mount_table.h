// The system's table of mounts, for what statfs cannot tell apart.
#pragma once

#include <sys/types.h>

#include <string>

namespace tessaly::platform {

// The file system type the mount table gives for the mount on device `device` ("devtmpfs",
// "nfs4", "fuse.sshfs"); empty when it cannot be read.
std::string MountTypeOf(dev_t device);

}  // namespace tessaly::platform
