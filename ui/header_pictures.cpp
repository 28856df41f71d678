/*
 * Renders named SVG resources into transparent pixmaps, and builds the application icon from one
 * of them at several sizes.
 */
#include "ui/header_pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library; they are registered before the first use.
static void RegisterHeaderResources() { Q_INIT_RESOURCE(header); }

namespace tessaly::ui {

QPixmap HeaderPicture(const QString& name, int width, int height, qreal devicePixelRatio) {
  // The static's initialiser runs once, ahead of the first renderer.
  static const bool registered = (RegisterHeaderResources(), true);
  (void)registered;
  // Allocated in physical pixels: 16 × 16 at ratio 2 makes 32 × 32, while painting below still
  // uses 16 × 16 coordinates.
  QPixmap picture(QSize(width, height) * devicePixelRatio);
  picture.setDevicePixelRatio(devicePixelRatio);
  picture.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/header/%1.svg").arg(name));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, width, height));
  return picture;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(HeaderPicture(QStringLiteral("magnifier-page"), side, side, 1.0));
  return icon;
}

}  // namespace tessaly::ui
