// The Windows backend's boundary between the engine's 8-bit paths and the system's UTF-16.
// The engine's text is WTF-8: UTF-8 in which a lone surrogate, which Windows file names may
// hold, is written as its own three-byte sequence, so every name survives the round trip.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::platform::win32 {

std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view text);

// The path for a call into the file system: beyond the classic limit of 260 characters a
// full path is given in its long form ("\\?\C:\..." or "\\?\UNC\server\..."), which
// the system takes up to 32,767 characters long.
std::wstring ToWidePath(std::string_view path);

// Upper-cased as the file system compares names, for telling paths apart.
std::wstring FoldedForComparison(std::wstring text);

// The system's own description of an error code (GetLastError), without its line break.
std::string ErrorText(unsigned long error);

}  // namespace tessaly::platform::win32
