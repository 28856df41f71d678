// The header band's pictures, drawn from the program's own SVG resources.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tessaly::ui {

// `name` is one of "magnifier-page", "like-badge", "tweet-badge"; the picture comes out at
// `width` × `height` device-independent pixels, sharp at `devicePixelRatio`.
QPixmap HeaderPicture(const QString& name, int width, int height, qreal devicePixelRatio);

// The program's icon, for the title bar and the task switcher of every window: the header's
// magnifier over a page, at the sizes window managers ask for.
QIcon ApplicationIcon();

}  // namespace tessaly::ui
