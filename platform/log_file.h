// The plain file the export log is written through: opened for appending or created, read
// back at its tail, cut, written, closed. Every call reports failure as false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

// Opens an existing file for reading and writing (others may only read it meanwhile).
std::unique_ptr<LogFile> OpenLogFileForAppend(const std::string& path);

// Creates the file as a new, empty file (an existing one of that name is emptied).
std::unique_ptr<LogFile> CreateLogFile(const std::string& path);

// A path as the export log stores it: in the locale's 8-bit character set (Windows: the ANSI
// code page), characters it cannot hold written as its default character. On a UTF-8 system
// the bytes stay unchanged.
std::string ToLogFileEncoding(const std::string& path);

}  // namespace tessaly::platform
