#include "ui/path_text.h"

#include "platform/unicode_codec.h"

namespace tessaly::ui {

// Not the local 8-bit encoding: on Windows that is the ANSI code page, while the engine's
// paths are UTF-8 on every system. Lone surrogates are kept, so a Windows name that holds one
// still names the same file after a trip through a text field.
QString PathText(std::string_view path) {
  const std::u16string units = platform::Utf8ToUtf16(path, platform::LoneSurrogates::Keep);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

std::string PathBytes(const QString& text) {
  return platform::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<std::size_t>(text.size())),
                               platform::LoneSurrogates::Keep);
}

}  // namespace tessaly::ui
