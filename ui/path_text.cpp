#include "ui/path_text.h"

#include <QStringList>

#include "platform/escaped_text.h"
#include "platform/unicode_codec.h"
#include "results/web_addresses.h"

namespace tessaly::ui {

// Not the local 8-bit encoding: on Windows that is the ANSI code page, while the engine's
// paths are UTF-8 on every system. Lone surrogates are kept, so a Windows name that holds one
// still names the same file after a trip through a text field.
QString PathText(std::string_view path) {
  const std::u16string units = platform::Utf8ToUtf16(path, platform::LoneSurrogates::Keep);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

QString ShownText(std::string_view text) {
  return QString::fromStdString(platform::ShownText(text));
}

QString PlainToolTip(const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("<p style='white-space:pre'>%1</p>")
      .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

std::string PathBytes(const QString& text) {
  return platform::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<std::size_t>(text.size())),
                               platform::LoneSurrogates::Keep);
}

QString ClipboardText(const std::vector<std::string>& paths) {
  QStringList lines;
  for (const std::string& path : paths) lines << ShownText(path);
  return lines.join(QLatin1Char('\n'));
}

// Built from the bytes, not through QUrl from text: a name that is not UTF-8 keeps its bytes.
QByteArray ClipboardUriList(const std::vector<std::string>& paths) {
  QByteArray list;
  for (const std::string& path : paths) {
    list += QByteArray::fromStdString(FileAddress(path));
    list += "\r\n";
  }
  return list;
}

}  // namespace tessaly::ui
