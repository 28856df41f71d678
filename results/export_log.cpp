/*
 * Appends a list of paths to a text log and builds the date text and the name for such a log.
 * ExportListToFile makes the folder if needed, opens or creates the log, gathers encoded lines in
 * a buffer and writes it out in large pieces. An existing log first passes through
 * OpenExistingLog, which may shorten it before anything is added.
 */
#include "results/export_log.h"

#include <algorithm>
#include <cstdio>

#include "platform/escaped_text.h"
#include "platform/file_system.h"
#include "platform/log_file.h"
#include "platform/path_rules.h"

namespace tessaly {

namespace {

constexpr std::int64_t kEndOfTextWindow = 128;
constexpr char kEndOfText = 0x1A;

// Opens an existing log for appending, after cutting it at the first end-of-text byte of its
// last 128 bytes.
std::unique_ptr<platform::LogFile> OpenExistingLog(const std::string& path) {
  auto file = platform::OpenLogFileForAppend(path);
  if (!file) return nullptr;
  const std::int64_t size = file->Size();
  if (size < 0) return nullptr;
  // In a file of 1000 bytes the tail starts at 872, so an end-of-text byte at index 100 of the
  // tail cuts the file to 972 bytes. A file shorter than the window is searched from its start.
  const std::int64_t tailStart = std::max<std::int64_t>(0, size - kEndOfTextWindow);
  std::string tail(static_cast<std::size_t>(size - tailStart), '\0');
  if (!tail.empty() && !file->ReadAt(tailStart, tail.data(), tail.size())) return nullptr;
  if (const std::size_t cut = tail.find(kEndOfText); cut != std::string::npos) {
    if (!file->Truncate(tailStart + static_cast<std::int64_t>(cut))) return nullptr;
  }
  return file;
}

}  // namespace

bool ExportListToFile(const PathList& entries, const std::string& path, std::string* failure) {
  auto fail = [failure](std::string reason) {
    if (failure) *failure = std::move(reason);
    return false;
  };
  const std::string folder = platform::FolderPart(path);
  if (!folder.empty() && !platform::FolderExists(folder)) {
    const std::string reason = platform::CreateFolderTree(folder);
    // The folder itself decides, not the returned reason: one that exists by now, whoever made it,
    // is good enough.
    if (!platform::FolderExists(folder)) {
      return fail("its folder " + folder + " cannot be made: " +
                  (reason.empty() ? std::string("the folder is missing") : reason));
    }
  }
  auto file = platform::FileExists(path) ? OpenExistingLog(path) : platform::CreateLogFile(path);
  if (!file) return fail(platform::LastLogFileError());
  std::string block;
  bool written = true;
  entries.ForEach([&](std::string_view entry) {
    if (!written) return;  // the rest is not written after a failed write
    // Escaped as the windows show it: a name with a line break would split its line, and one
    // with a bidirectional control would read as another name.
    block += platform::ToLogFileEncoding(platform::ShownText(entry));
    block += "\r\n";
    // The test comes after a whole line was added, so a line is never split between two writes,
    // and memory stays bounded however long the list is.
    if (block.size() >= 65536) {
      written = file->Append(block.data(), block.size());
      block.clear();
    }
  });
  if (!written) return fail(platform::LastLogFileError());
  if (!block.empty() && !file->Append(block.data(), block.size())) {
    return fail(platform::LastLogFileError());
  }
  // Closing can fail as well, so success is reported only after it.
  if (!file->Close()) return fail(platform::LastLogFileError());
  return true;
}

// The month counts from 0 and the year from 1900, hence the additions. With "/" and ":" as
// separators, 5 March 2024 at 14:07:09 becomes "05-03-2024 14.07.09"; neither character may stand
// in a Windows file name.
std::string GetTimestampText(const std::tm& t, char dateSeparator, char timeSeparator) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d%c%02d%c%04d %02d%c%02d%c%02d", t.tm_mday, dateSeparator,
                t.tm_mon + 1, dateSeparator, t.tm_year + 1900, t.tm_hour, timeSeparator, t.tm_min,
                timeSeparator, t.tm_sec);
  std::string result(text);
  std::replace(result.begin(), result.end(), '/', '-');
  std::replace(result.begin(), result.end(), ':', '.');
  return result;
}

// No extension is added: "05-03-2024 14.07.09" gives "Log_05-03-2024_14.07.09".
std::string ProposedLogFileName(const std::string& timestampText) {
  std::string name = "Log_" + timestampText;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

}  // namespace tessaly
