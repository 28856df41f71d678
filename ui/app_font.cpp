#include "ui/app_font.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QWidget>
#include <cmath>

namespace tessaly::ui {

namespace {

// Where Debian's fonts-wine puts its free Tahoma. Its bold file is left out on purpose: the
// font database reads no character map from it (an empty character set), so a bold Tahoma
// taken from that file draws every glyph from a fallback family. From the regular file alone
// Qt draws a proper emboldened Tahoma.
constexpr char kTahomaFile[] = "/usr/share/wine/fonts/tahoma.ttf";

QString& Family() {
  static QString family;
  return family;
}

}  // namespace

QString InstallWindowFont() {
  QString family;
  if (QFile::exists(QString::fromLatin1(kTahomaFile))) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kTahomaFile));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) family = families.first();
  }
  if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  QFont font(family);
  font.setPointSize(8);
  QApplication::setFont(font);
  Family() = family;
  return family;
}

QString WindowFontFamily() {
  if (Family().isEmpty()) return QApplication::font().family();
  return Family();
}

// Qt already maps device-independent pixels to the screen where it scales; where it does not
// (scaling turned off, a screen of more than 96 dpi), the layout grows with the logical dpi.
double LayoutScale(const QWidget* widget) {
  const int dpi = widget ? widget->logicalDpiX() : 96;
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

int Scaled(const QWidget* widget, int pixelsAt96Dpi) {
  return static_cast<int>(std::lround(pixelsAt96Dpi * LayoutScale(widget)));
}

}  // namespace tessaly::ui
