// Folders on Windows are known by their path. A folder's identity is its volume serial number
// and 128-bit file identifier; where the system gives no serial (0) or no identifier, the
// final path it resolves the folder to stands in. Where a reparse point (a junction or a
// symbolic link) leads is its final path; one whose final path is its own is a volume mounted
// in the folder, not a link.
#include <windows.h>

#include "platform/folder_listing.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_folder.h"

namespace tessaly::platform {

namespace {

// The handle follows reparse points to their target; closed by the caller.
HANDLE OpenForQuestions(const std::string& path) {
  return CreateFileW(win32::ToWidePath(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);  // too small: the length asked for includes the final zero
  }
}

// FILE_ID_INFO, declared here since the headers offer it only to builds for Windows 8 and
// later; the call simply fails on older systems.
struct FileIdInformation {
  ULONGLONG volumeSerialNumber;
  BYTE fileId[16];
};
constexpr auto kFileIdInfoClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

std::uint64_t Load64(const BYTE* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

FolderIdentity IdentityOf(HANDLE handle, const std::wstring& finalPath) {
  FolderIdentity identity;
  FileIdInformation id{};
  if (GetFileInformationByHandleEx(handle, kFileIdInfoClass, &id, sizeof id) &&
      id.volumeSerialNumber != 0) {
    identity.known = true;
    identity.volume = id.volumeSerialNumber;
    identity.index = Load64(id.fileId);
    identity.indexHigh = Load64(id.fileId + 8);
    return identity;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information) && information.dwVolumeSerialNumber != 0) {
    identity.known = true;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return identity;
  }
  // No serial tells this file system from another: where the folder really lies does.
  if (!finalPath.empty()) {
    identity.known = true;
    identity.finalPath = win32::FromWide(win32::FoldedForComparison(finalPath));
  }
  return identity;
}

// Opens `path` for the walk, with its identity and the final path it resolves to.
FolderRef OpenFolderAt(const std::string& path) {
  FolderIdentity identity;
  std::wstring finalPath;
  const HANDLE handle = OpenForQuestions(path);
  if (handle != INVALID_HANDLE_VALUE) {
    finalPath = FinalPathOf(handle);
    identity = IdentityOf(handle, finalPath);
    CloseHandle(handle);
  }
  return std::make_shared<win32::Win32Folder>(path, identity, std::move(finalPath));
}

// `path` without the long-path prefix and without a final separator, for comparing it with
// another path of the same form.
std::wstring Plain(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\" + path.substr(7);
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path = path.substr(4);
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  const std::wstring left = Plain(a);
  const std::wstring right = Plain(b);
  return left.size() == right.size() &&
         CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                              static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

FolderReopening Reopened(FolderRef folder, const FolderIdentity& expected) {
  FolderReopening reopening;
  if (!folder->Identity().known) {
    reopening.problem = ProblemOfSystemError(GetLastError());
    if (!reopening.problem) reopening.problem = ProblemOfSystemError(ERROR_PATH_NOT_FOUND);
  } else if (expected.known && folder->Identity() != expected) {
    reopening.problem.failure = FolderFailure::Changed;
    reopening.problem.reason = "the folder was renamed or replaced during the search";
  } else {
    reopening.folder = std::move(folder);
  }
  return reopening;
}

}  // namespace

FolderProblem ProblemOfSystemError(int code) {
  FolderProblem problem;
  if (code == ERROR_SUCCESS) return problem;
  problem.reason = win32::ErrorText(static_cast<unsigned long>(code));
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      problem.failure = FolderFailure::AccessDenied;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      problem.failure = FolderFailure::Vanished;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      problem.failure = FolderFailure::Lost;
      problem.descriptorsRanShort = true;
      break;
    default:
      problem.failure = FolderFailure::Lost;
      break;
  }
  return problem;
}

bool OpenFoldersHoldDescriptors() { return false; }

FolderRef OpenSearchedFolder(const std::string& path) { return OpenFolderAt(path); }

SubfolderOpening OpenSubfolder(const OpenFolder& /*parent*/, const DirectoryEntry& entry,
                               const std::string& path) {
  // System folders never reach here, nor hidden ones unless the walk enters them: the
  // sub-folder pass passes them over.
  SubfolderOpening opening;
  opening.folder = OpenFolderAt(path);
  if (entry.Attr & kAttrLink) {
    // A volume mounted in a folder resolves to the folder itself: it is entered like any
    // folder, as a mount is on Linux. Any other reparse point leads elsewhere.
    const std::wstring& finalPath =
        static_cast<const win32::Win32Folder&>(*opening.folder).FinalPath();
    opening.throughLink = finalPath.empty() || !SamePath(finalPath, win32::ToWide(path));
  }
  return opening;
}

FolderReopening ReopenSubfolder(const OpenFolder& /*parent*/, const std::string& /*name*/,
                                const std::string& path, bool /*followLink*/,
                                const FolderIdentity& expected) {
  return Reopened(OpenFolderAt(path), expected);
}

FolderReopening ReopenAncestor(const OpenFolder& /*from*/, std::size_t /*levels*/,
                               const std::string& path, const FolderIdentity& expected) {
  return Reopened(OpenFolderAt(path), expected);
}

TreePlace PlaceInTree(const OpenFolder& folder, const OpenFolder& root, bool hiddenFoldersEntered) {
  if (folder.Identity().known && folder.Identity() == root.Identity()) return TreePlace::Reached;
  const auto& inner = static_cast<const win32::Win32Folder&>(folder);
  const auto& outer = static_cast<const win32::Win32Folder&>(root);
  std::wstring where = inner.FinalPath();
  if (where.empty()) {
    const HANDLE handle = OpenForQuestions(inner.Path());
    if (handle == INVALID_HANDLE_VALUE) return TreePlace::Outside;
    where = FinalPathOf(handle);
    CloseHandle(handle);
  }
  const std::wstring& top = outer.FinalPath();
  if (where.empty() || top.empty() || where.size() < top.size()) return TreePlace::Outside;
  if (CompareStringOrdinal(where.c_str(), static_cast<int>(top.size()), top.c_str(),
                           static_cast<int>(top.size()), TRUE) != CSTR_EQUAL) {
    return TreePlace::Outside;
  }
  // "C:\Data2" does not lie within "C:\Data"; a drive root's final path ends with "\".
  if (where.size() > top.size() && top.back() != L'\\' && where[top.size()] != L'\\') {
    return TreePlace::Outside;
  }
  // Within the tree: reached by the walk unless a folder on the way down to it is hidden or
  // system, which the walk never enters.
  std::size_t end = top.back() == L'\\' ? top.size() : top.size() + 1;
  while (end < where.size()) {
    std::size_t next = where.find(L'\\', end);
    if (next == std::wstring::npos) next = where.size();
    const DWORD attributes = GetFileAttributesW(where.substr(0, next).c_str());
    const DWORD neverEntered =
        FILE_ATTRIBUTE_SYSTEM | (hiddenFoldersEntered ? 0 : FILE_ATTRIBUTE_HIDDEN);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & neverEntered) != 0) {
      return TreePlace::Unreached;
    }
    end = next + 1;
  }
  return TreePlace::Reached;
}

}  // namespace tessaly::platform
