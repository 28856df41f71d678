// Paths between the engine and the windows. The engine's paths are 8-bit text: UTF-8 as the
// file system gives it on Linux, and on Windows the UTF-8 form of the system's UTF-16 names,
// with a lone surrogate (which a Windows name may hold) written as its own three bytes. The
// windows show and edit them as QString; a path keeps its bytes wherever it is only passed on.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tessaly::ui {

// What the user reads of a path. A byte that starts no UTF-8 sequence shows as U+FFFD.
QString PathText(std::string_view path);

// The engine's path for what the user typed or picked.
std::string PathBytes(const QString& text);

}  // namespace tessaly::ui
