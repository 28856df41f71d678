// Folders on Windows are known by their path. A folder's identity is its volume serial number
// and file index; where a reparse point (a junction or a symbolic link) leads is its final
// path, which the system resolves.
#include <windows.h>

#include "platform/folder_listing.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_folder.h"

namespace tessaly::platform {

namespace {

// The handle follows reparse points to their target; closed by the caller.
HANDLE OpenForQuestions(const std::string& path) {
  return CreateFileW(win32::ToWide(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FolderIdentity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return {};
  return {
      true, information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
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

// Opens `path` for the walk; `wantFinalPath` also asks where it really lies.
FolderRef OpenFolderAt(const std::string& path, bool wantFinalPath) {
  FolderIdentity identity;
  std::wstring finalPath;
  const HANDLE handle = OpenForQuestions(path);
  if (handle != INVALID_HANDLE_VALUE) {
    identity = IdentityOf(handle);
    if (wantFinalPath) finalPath = FinalPathOf(handle);
    CloseHandle(handle);
  }
  return std::make_shared<win32::Win32Folder>(path, identity, std::move(finalPath));
}

bool EqualIgnoringCase(const wchar_t* a, const wchar_t* b, std::size_t length) {
  return CompareStringOrdinal(a, static_cast<int>(length), b, static_cast<int>(length), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

FolderRef OpenSearchedFolder(const std::string& path) { return OpenFolderAt(path, true); }

SubfolderOpening OpenSubfolder(const OpenFolder& /*parent*/, const TSearchRec& entry,
                               const std::string& path) {
  // Hidden and system folders never reach here: the sub-folder pass passes them over.
  SubfolderOpening opening;
  opening.folder = OpenFolderAt(path, (entry.Attr & kAttrLink) != 0);
  return opening;
}

bool LiesWithinTree(const OpenFolder& folder, const OpenFolder& root) {
  if (folder.Identity().known && folder.Identity() == root.Identity()) return true;
  const auto& inner = static_cast<const win32::Win32Folder&>(folder);
  const auto& outer = static_cast<const win32::Win32Folder&>(root);
  std::wstring where = inner.FinalPath();
  if (where.empty()) {
    const HANDLE handle = OpenForQuestions(inner.Path());
    if (handle == INVALID_HANDLE_VALUE) return false;
    where = FinalPathOf(handle);
    CloseHandle(handle);
  }
  const std::wstring& top = outer.FinalPath();
  if (where.empty() || top.empty() || where.size() < top.size()) return false;
  if (!EqualIgnoringCase(where.c_str(), top.c_str(), top.size())) return false;
  // "C:\Data2" does not lie within "C:\Data"; a drive root's final path ends with "\".
  return where.size() == top.size() || top.back() == L'\\' || where[top.size()] == L'\\';
}

}  // namespace tessaly::platform
