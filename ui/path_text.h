// Paths between the engine and the windows. The engine's paths are 8-bit text: UTF-8 as the
// file system gives it on Linux, and on Windows the UTF-8 form of the system's UTF-16 names,
// with a lone surrogate (which a Windows name may hold) written as its own three bytes. The
// windows show and edit them as QString; a path keeps its bytes wherever it is only passed on.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::ui {

// A path for a field the user edits (the folder field). A byte that starts no UTF-8
// sequence becomes U+FFFD: never use this for what only shows a path.
QString PathText(std::string_view path);

// What the user reads of a path, a name or a text that came from a file or a certificate:
// escaped by the one rule of platform/escaped_text.h, so that bytes that are not UTF-8 keep
// their values and no name can pose as another. Show it as plain text.
QString ShownText(std::string_view text);

// A tooltip that shows `text` exactly: a tooltip guesses markup from its text, so plain text
// is handed over as rich text with its markup characters escaped, on lines of its own.
QString PlainToolTip(const QString& text);

// The clipboard's text (the paths as shown, one a line) and its text/uri-list (each path's
// "file://" address of its exact bytes) for these paths, in their order.
QString ClipboardText(const std::vector<std::string>& paths);
QByteArray ClipboardUriList(const std::vector<std::string>& paths);

// The engine's path for what the user typed or picked.
std::string PathBytes(const QString& text);

}  // namespace tessaly::ui
