// Where the program's windows open: centred by their frame (title bar and borders included),
// never above or left of the desktop's top-left corner.
#pragma once

#include <QRect>

class QWidget;

namespace tessaly::ui {

// Moves `window` so that its frame is centred over `area`. Before a window is first shown
// its frame is not known; the frame that the window manager gave `frameModel` (a window
// already on screen), if any, stands in for it.
void CentreFrameOver(QWidget& window, const QRect& area, const QWidget* frameModel = nullptr);

// The top-left corner for a frame of `frameSize` centred over `area`, kept inside `desktop`'s
// top and left edges.
QPoint CentredTopLeft(const QRect& area, const QSize& frameSize, const QRect& desktop);

}  // namespace tessaly::ui
