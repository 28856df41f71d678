// The program's pictures (the header band's logo and badges, the about dialog's word mark and
// links, the program icon), drawn from its own SVG resources.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace tessaly::ui {

// The SVG resource `resource` (":/header/like-badge.svg", ":/about/round-f.svg", ...) drawn
// into `size` device-independent pixels, sharp at `devicePixelRatio`.
QPixmap SvgPicture(const QString& resource, QSize size, qreal devicePixelRatio);

}  // namespace tessaly::ui
