// The result list's file actions on Windows: the system's own copy, delete, attribute and
// delayed-deletion calls, and its file protection looked up at run time.
#include <windows.h>

#include "platform/file_operations.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

using SfcIsFileProtectedCall = BOOL(WINAPI*)(HANDLE, LPCWSTR);

}  // namespace

void ClearFileAttributes(const std::string& path) {
  SetFileAttributesW(win32::ToWidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool RemoveFile(const std::string& path, std::string* failure) {
  if (DeleteFileW(win32::ToWidePath(path).c_str()) != 0) return true;
  if (failure) *failure = win32::ErrorText(GetLastError());
  return false;
}

bool CanDeleteOnReboot() { return true; }

bool MarkForDeletionOnReboot(const std::string& path) {
  ClearFileAttributes(path);
  return MoveFileExW(win32::ToWidePath(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

bool CopyFileKeepingExisting(const std::string& source, const std::string& destination) {
  // Fails when anything exists at the destination; the system removes a half-made copy.
  return CopyFileW(win32::ToWidePath(source).c_str(), win32::ToWidePath(destination).c_str(),
                   TRUE) != 0;
}

bool IsProtectedSystemFile(const std::string& path) {
  // Systems without file protection have no sfc.dll or no such call: nothing is protected.
  const HMODULE library = LoadLibraryW(L"sfc.dll");
  if (library == nullptr) return false;
  // FARPROC stands for any entry point; the cast through void(*)() says so to the compiler.
  const auto call = reinterpret_cast<SfcIsFileProtectedCall>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "SfcIsFileProtected")));
  const bool isProtected = call != nullptr && call(nullptr, win32::ToWidePath(path).c_str()) != 0;
  FreeLibrary(library);
  return isProtected;
}

}  // namespace tessaly::platform
