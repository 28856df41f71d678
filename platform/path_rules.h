// How paths are spelled on this system: the separator that ends a folder path, and where the
// folder part of a full path ends. Engine code builds every path through these helpers.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Length of the folder part of `path`: everything up to and including the last separator
// (on Windows also a ':'), or 0 when there is none.
std::size_t FolderPartLength(std::string_view path);

// The folder part itself (see FolderPartLength).
std::string FolderPart(std::string_view path);

// The file name part: everything after the folder part.
std::string FileNamePart(std::string_view path);

// `folder` with the separator appended unless it already ends with one.
std::string WithTrailingSeparator(std::string folder);

}  // namespace tessaly::platform
