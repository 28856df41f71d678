#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/mount_table.h"
#include "platform/posix/pseudo_file_systems.h"

namespace tessaly::platform {

namespace {

// The kernel's magic numbers of the pseudo file systems, as statfs reports them in f_type.
constexpr std::uint32_t kPseudoMagics[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x42494e4d,  // binfmt_misc
    0xde5e81e4,  // efivarfs
    0x0187,      // autofs
    0x6e736673,  // nsfs
    0x67596969,  // rpc_pipefs
    0xf97cff8c,  // selinuxfs
};

// devtmpfs reports the magic number of tmpfs, which also holds users' files (/tmp, /dev/shm);
// only the mount table tells the two apart.
constexpr std::uint32_t kTmpfsMagic = 0x01021994;

}  // namespace

// A line of /proc/self/mountinfo reads
// "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [TAGS...] - TYPE SOURCE SUPEROPTIONS".
std::string MountTypeOf(dev_t device) {
  FILE* table = std::fopen("/proc/self/mountinfo", "re");
  if (table == nullptr) return {};
  const std::string wanted =
      " " + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + " ";
  std::string type;
  char* line = nullptr;
  std::size_t capacity = 0;
  while (getline(&line, &capacity, table) > 0) {
    const char* at = std::strstr(line, wanted.c_str());
    const char* separator = std::strstr(line, " - ");
    if (at == nullptr || separator == nullptr || at > separator) continue;
    const char* begin = separator + 3;
    type.assign(begin, std::strcspn(begin, " \n"));
    break;
  }
  std::free(line);
  std::fclose(table);
  return type;
}

namespace {

std::function<bool(const FolderIdentity&)>& Seam() {
  static std::function<bool(const FolderIdentity&)> seam;
  return seam;
}

}  // namespace

bool IsPseudoFileSystemRoot(int fd, const struct stat& status) {
  struct statfs system {};
  if (fstatfs(fd, &system) != 0) return false;
  const auto magic = static_cast<std::uint32_t>(system.f_type);
  for (const std::uint32_t pseudo : kPseudoMagics) {
    if (magic == pseudo) return true;
  }
  return magic == kTmpfsMagic && MountTypeOf(status.st_dev) == "devtmpfs";
}

void SetPseudoFolderTestSeam(std::function<bool(const FolderIdentity&)> isPseudo) {
  Seam() = std::move(isPseudo);
}

bool SeamCallsPseudo(const FolderIdentity& identity) {
  const auto& seam = Seam();
  return seam && seam(identity);
}

}  // namespace tessaly::platform
