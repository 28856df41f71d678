/*
 * Reports a click only when the left button is released inside the label's rectangle.
 */
#include "ui/clickable_image.h"

#include <QMouseEvent>

namespace tessaly::ui {

void ClickableImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  QLabel::mouseReleaseEvent(event);
}

}  // namespace tessaly::ui
