// The plain file the export log is written through: opened for appending or created, read
// back at its tail, cut, written, closed. Every call reports failure as false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessaly::platform {

class LogFile {
 public:
  virtual ~LogFile() = default;
  virtual std::int64_t Size() = 0;                                                // -1 on failure
  virtual bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) = 0;  // all or false
  virtual bool Truncate(std::int64_t size) = 0;
  virtual bool Append(const void* data, std::size_t count) = 0;  // writes at the end
  virtual bool Close() = 0;
};

// Opens an existing file for reading and writing (others may only read it meanwhile). On
// POSIX a FIFO, a pipe or a device is opened for writing alone: it reads back as empty, a
// FIFO that nobody reads is refused at once, and every write waits for the reader.
std::unique_ptr<LogFile> OpenLogFileForAppend(const std::string& path);

// Creates the file as a new, empty file (an existing one of that name is emptied).
std::unique_ptr<LogFile> CreateLogFile(const std::string& path);

// Why the latest call above failed on this thread, in the system's words.
std::string LastLogFileError();

// A path as the export log stores it. Windows: in the ANSI code page, characters it cannot
// hold written as its default character. POSIX: the path's bytes unchanged, whatever the
// locale; names there are bytes, and a log that could not name the file would have lost it.
std::string ToLogFileEncoding(std::string_view path);

}  // namespace tessaly::platform
