#include <sys/statfs.h>

#include <cstdint>

#include "platform/posix/mount_table.h"
#include "platform/posix/network_file_systems.h"

namespace tessaly::platform {

namespace {

// The kernel's magic numbers of the network file systems, as statfs reports them in f_type;
// FUSE stands for those served by a program (sshfs, glusterfs), which the mount table names.
constexpr std::uint32_t kNfsMagic = 0x6969;
constexpr std::uint32_t kFuseMagic = 0x65735546;
constexpr std::uint32_t kNetworkMagics[] = {
    kNfsMagic,
    0xff534d42,  // cifs
    0xfe534d42,  // smb3
    0x517b,      // smb
    0x01021997,  // 9p
    0x5346414f,  // afs
    0x6b414653,  // kafs
    0x00c36400,  // ceph
    0x0bd00bd0,  // lustre
    kFuseMagic,
};

// The mount table's names of the network file systems.
constexpr const char* kNetworkTypes[] = {
    "nfs",  "nfs4",   "cifs",       "smb3",           "smbfs",     "9p",        "afs",
    "ceph", "lustre", "fuse.sshfs", "fuse.glusterfs", "glusterfs", "fuse.ceph", "fuse.lustre",
};

std::function<std::string(const FolderIdentity&)>& Seam() {
  static std::function<std::string(const FolderIdentity&)> seam;
  return seam;
}

}  // namespace

std::string NetworkFileSystemAt(int fd, const struct stat& status) {
  struct statfs system {};
  if (fstatfs(fd, &system) != 0) return {};
  const auto magic = static_cast<std::uint32_t>(system.f_type);
  bool network = false;
  for (const std::uint32_t known : kNetworkMagics) network = network || magic == known;
  if (!network) return {};
  std::string type = MountTypeOf(status.st_dev);
  for (const char* known : kNetworkTypes) {
    if (type == known) return type.starts_with("fuse.") ? type.substr(5) : type;
  }
  if (magic == kFuseMagic) return {};  // a FUSE file system of the machine's own
  return type.empty() ? (magic == kNfsMagic ? "nfs" : "network file system") : type;
}

void SetNetworkFolderTestSeam(std::function<std::string(const FolderIdentity&)> networkType) {
  Seam() = std::move(networkType);
}

std::string SeamNetworkType(const FolderIdentity& identity) {
  const auto& seam = Seam();
  return seam ? seam(identity) : std::string();
}

}  // namespace tessaly::platform
