// The changes the result list's actions make to one file: clearing what stands in the way of
// a deletion, deleting, deleting later, and copying without ever overwriting.
#pragma once

#include <string>

namespace tessaly::platform {

// Clears the attributes that can keep a file from being deleted or changed (on POSIX: makes
// the file writable by its owner). The outcome is not reported.
void ClearFileAttributes(const std::string& path);

// Deletes the file itself (a link, not what it points to); true when it is gone. `failure`,
// when given, receives the system's reason when it is not.
bool RemoveFile(const std::string& path, std::string* failure = nullptr);

// Whether the system can delete a file at its next restart (Windows can; POSIX systems
// cannot, so there is nothing to offer when a deletion fails).
bool CanDeleteOnReboot();

// Asks the system to delete the file at the next restart, after clearing its attributes;
// true when that was registered. Systems without delayed deletion give false.
bool MarkForDeletionOnReboot(const std::string& path);

// Copies a regular file to `destination`, failing when anything already exists there (so a
// copy into the file's own folder fails too). A destination left half-written by a failure
// is removed again. True when the copy is complete.
bool CopyFileKeepingExisting(const std::string& source, const std::string& destination);

// True when the system guards the file against deletion (on POSIX: a file that an installed
// package owns, where a package database exists).
bool IsProtectedSystemFile(const std::string& path);

}  // namespace tessaly::platform
