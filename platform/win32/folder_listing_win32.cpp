// Reading one folder on Windows: two enumerations with the system's own pattern rules, so the
// mask also matches a file through its short (8.3) alias, exactly as the system decides.
// The file pass takes every entry that is not a folder; the sub-folder pass every entry that
// is neither hidden nor system.
#include <windows.h>

#include "platform/folder_listing.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_folder.h"

namespace tessaly::platform {

namespace {

// Attribute arguments of the two passes and the bits an argument may leave out.
constexpr DWORD kFilePassAttributes = 495;      // every bit up to 0x100 but the directory bit
constexpr DWORD kSubfolderPassAttributes = 16;  // the directory bit
constexpr DWORD kExcludableAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

// FILETIME counts 100-nanosecond steps since 1601-01-01 UTC.
FileTime TimeOf(const FILETIME& time) {
  constexpr std::int64_t kStepsFrom1601To1970 = 116444736000000000LL;
  const std::int64_t steps =
      (static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) -
      kStepsFrom1601To1970;
  const std::int64_t seconds = steps >= 0 ? steps / 10000000 : -((-steps + 9999999) / 10000000);
  return {seconds, static_cast<std::int32_t>((steps - seconds * 10000000) * 100)};
}

DirectoryEntry ToSearchRec(const WIN32_FIND_DATAW& data) {
  DirectoryEntry entry;
  entry.Name = win32::FromWide(data.cFileName);
  entry.Attr = data.dwFileAttributes;
  entry.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                         data.nFileSizeLow);
  return entry;
}

// The enumeration gives the write, creation and access times for free; the change time it
// does not give, and stays unknown.
void SetTime(DirectoryEntry& entry, const WIN32_FIND_DATAW& data, const ListingOptions& options) {
  if (!options.wantFileTimes) return;
  switch (options.timeWanted) {
    case FileTimeField::Modified:
      entry.Time = TimeOf(data.ftLastWriteTime);
      break;
    case FileTimeField::Born:
      entry.Time = TimeOf(data.ftCreationTime);
      break;
    case FileTimeField::Accessed:
      entry.Time = TimeOf(data.ftLastAccessTime);
      break;
    case FileTimeField::Changed:
      return;
  }
  entry.TimeKnown = true;
}

// Calls `keep` for each entry of `pattern` whose attributes share no bit with the pass's
// exclusion set. An error while fetching ends the enumeration as its end would, and is
// given back; a pattern that matches nothing is no error.
template <typename Keep>
DWORD Enumerate(const std::wstring& pattern, DWORD attributeArgument, Keep keep) {
  const DWORD excludeAttr = kExcludableAttributes & ~attributeArgument;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
  }
  do {
    if ((data.dwFileAttributes & excludeAttr) != 0) continue;
    keep(data);
  } while (FindNextFileW(find, &data));
  const DWORD error = GetLastError();
  FindClose(find);
  return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Both passes over the folder `folder`, by its path.
FolderListing ReadFolder(const std::string& folder, std::string_view fileMask,
                         const ListingOptions& options) {
  FolderListing listing;
  const std::wstring wideFolder = win32::ToWidePath(folder);

  DWORD error = Enumerate(wideFolder + win32::ToWide(fileMask), kFilePassAttributes,
                          [&](const WIN32_FIND_DATAW& data) {
                            listing.files.push_back(ToSearchRec(data));
                            SetTime(listing.files.back(), data, options);
                          });

  if (options.wantSubfolders) {
    const DWORD subfolderError = Enumerate(
        wideFolder + L"*.*",
        kSubfolderPassAttributes | (options.enterHiddenFolders ? FILE_ATTRIBUTE_HIDDEN : 0),
        [&](const WIN32_FIND_DATAW& data) {
          // Plain files come through this pass too; only folders are entered.
          if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
          if (IsDotOrDotDot(data.cFileName)) return;
          listing.subfolders.push_back(ToSearchRec(data));
        });
    if (error == ERROR_SUCCESS) error = subfolderError;
  }
  if (error != ERROR_SUCCESS) listing.problem = ProblemOfSystemError(static_cast<int>(error));
  return listing;
}

}  // namespace

FolderListing ListFolder(const OpenFolder& folder, std::string_view fileMask,
                         const ListingOptions& options) {
  FolderListing listing = ReadFolder(win32::PathOf(folder), fileMask, options);
  ApplyListingTestSeam(folder, listing);
  return listing;
}

FolderListing ListFolder(const std::string& path, std::string_view fileMask,
                         const ListingOptions& options) {
  FolderRef folder = OpenSearchedFolder(path);
  FolderListing listing = ReadFolder(path, fileMask, options);
  if (folder) ApplyListingTestSeam(*folder, listing);
  listing.folder = std::move(folder);
  return listing;
}

}  // namespace tessaly::platform
