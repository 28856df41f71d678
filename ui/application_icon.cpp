/*
 * Draws one SVG at seven sides, 16 to 256 pixels, so small icons are not scaled-down large ones.
 */
#include "ui/application_icon.h"

#include "ui/svg_picture.h"

namespace tessaly::ui {

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(
        SvgPicture(QStringLiteral(":/header/magnifier-page.svg"), QSize(side, side), 1.0));
  return icon;
}

}  // namespace tessaly::ui
