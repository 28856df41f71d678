// Every text the windows show in a message box, in one place: the fixed ones as they are
// written, the composed ones as functions. The tests lay each one out in a real box and check
// that the box shows it whole.
#pragma once

#include <QString>

namespace tessaly::ui {

// The Result list's commands.
inline constexpr char kFileMissingMessage[] = "The file does not exist.";
inline constexpr char kFolderMissingForEntryMessage[] = "The folder does not exist.";
inline constexpr char kDeleteQuestion[] = "Are you sure you want to delete the file ?";
inline constexpr char kSystemFileQuestion[] =
    "The file you want to delete is a system file. Do you want to continue ?";
inline constexpr char kDeleteOnRebootQuestion[] =
    "Failed to delete the file... Do you want to delete the file on the next reboot ?";
inline constexpr char kDeleteOnRebootNotice[] = "The file will be deleted on the next reboot.";
inline constexpr char kDeleteOnRebootFailedMessage[] = "Failed to mark the file for deletion.";
inline constexpr char kFileCopiedMessage[] = "File copied successfully.";
inline constexpr char kCopyFailedMessage[] = "Failed to copy the file.";

// A deletion that failed where the system cannot delete at the next restart: the fixed
// sentence, then the file (as shown) and the system's reason.
inline constexpr char kDeleteFailedMessage[] = "Failed to delete the file.";
QString DeleteFailedText(const QString& path, const QString& reason);

// The filters dialog closed with a size the search cannot use, set back to the last one it
// could.
QString SizeLimitSetBackText(const QString& typed, const QString& setBackTo);

// Export List.
inline constexpr char kExportFailedMessage[] = "Failed to export the list.";

// The export's failure: the fixed sentence, then the file and the system's reason.
QString ExportFailedText(const QString& path, const QString& reason);

// A search whose worker stopped on an error of its own.
QString SearchEndedEarlyText(const QString& reason);

// A document, folder or web address that the desktop could not open: the command that asked
// for it (as its menu item, button or link reads), what was to be opened, and why.
QString ShellFailedText(const QString& action, const QString& target, const QString& reason);

}  // namespace tessaly::ui
