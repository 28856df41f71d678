#include "ui/svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

// The resources are linked from a static library, so nothing registers them at start-up;
// they are registered by name (outside any namespace) before the first picture is drawn.
static bool RegisterPictureResources() {
  Q_INIT_RESOURCE(about);
  Q_INIT_RESOURCE(header);
  return true;
}

namespace tessaly::ui {

QPixmap SvgPicture(const QString& resource, QSize size, qreal devicePixelRatio) {
  static const bool registered = RegisterPictureResources();
  (void)registered;
  QPixmap picture(size * devicePixelRatio);
  picture.setDevicePixelRatio(devicePixelRatio);
  picture.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return picture;
}

}  // namespace tessaly::ui
