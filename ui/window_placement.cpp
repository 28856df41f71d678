/*
 * Works out window positions and a shrink factor from rectangles. CentredTopLeft and FitFactor are
 * plain arithmetic on their arguments, while CentreFrameOver and AvailableArea fetch rectangles
 * from the widget and its screen. An empty available area means that no limit is known: the first
 * calculation then skips its second step, and the other returns 1.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/app_font.h"

namespace tessaly::ui {

namespace {

// The frame as the window manager drew it, or as `frameModel`'s frame suggests, or (for a
// window that must stay on screen) as the fit estimates it.
QSize FrameSize(const QWidget& window, const QWidget* frameModel, bool estimate) {
  QRect frame = window.frameGeometry();
  // A frame equal to the client area is taken to mean that none is known yet; a model's real frame
  // is preferred to the estimate.
  if (frame == window.geometry() && frameModel != nullptr) {
    const QRect outer = frameModel->frameGeometry();
    const QRect inner = frameModel->geometry();
    frame = frame.marginsAdded(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                        outer.right() - inner.right(),
                                        outer.bottom() - inner.bottom()));
  } else if (frame == window.geometry() && estimate) {
    // Where scaling changes nothing, 546 x 266 grows to 548 x 287: a border on three sides, the
    // title bar on top.
    const int border = Scaled(&window, kBorderEstimate);
    frame =
        frame.marginsAdded(QMargins(border, Scaled(&window, kTitleBarEstimate), border, border));
  }
  return frame.size();
}

const QScreen* ScreenOf(const QWidget& window) {
  return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// Moves one edge's position into [low, high - length], the low end winning when the length
// does not fit.
int IntoRange(int position, int length, int low, int high) {
  // In [0, 1000], position 900 with length 300 gives 700; with length 1200 it gives min(900,
  // -200), raised to 0.
  return std::max(low, std::min(position, high - length));
}

}  // namespace

QPoint CentredTopLeft(const QRect& area, const QSize& frameSize, const QRect& desktop,
                      const QRect& available) {
  QPoint topLeft(std::max(desktop.left(), area.left() + (area.width() - frameSize.width()) / 2),
                 std::max(desktop.top(), area.top() + (area.height() - frameSize.height()) / 2));
  if (!available.isEmpty()) {
    // The end is left + width because QRect::right() lies one pixel short of it.
    topLeft.setX(IntoRange(topLeft.x(), frameSize.width(), available.left(),
                           available.left() + available.width()));
    topLeft.setY(IntoRange(topLeft.y(), frameSize.height(), available.top(),
                           available.top() + available.height()));
  }
  return topLeft;
}

void CentreFrameOver(QWidget& window, const QRect& area, const QWidget* frameModel,
                     bool keepOnScreen) {
  const QScreen* screen = ScreenOf(window);
  const QRect desktop = screen ? screen->virtualGeometry() : area;
  const QRect available = screen && keepOnScreen ? screen->availableVirtualGeometry() : QRect();
  // A top-level window's position is its frame's.
  window.move(
      CentredTopLeft(area, FrameSize(window, frameModel, keepOnScreen), desktop, available));
}

double FitFactor(const ScreenNeeds& needs, const QRect& available) {
  if (needs.layout.isEmpty() || available.isEmpty()) return 1.0;
  // Title bar and borders are subtracted because they are not shrunk by the factor; the menu bar
  // is, so it joins the layout's height below. A width of 802 with borders of 1 and a layout of
  // 1000 gives 0.8.
  const double byWidth =
      double(available.width() - 2 * needs.borderWidth) / double(needs.layout.width());
  const double byHeight = double(available.height() - needs.titleHeight) /
                          double(needs.menuHeight + needs.layout.height());
  return std::clamp(std::min(byWidth, byHeight), 0.1, 1.0);
}

QRect AvailableArea(const QWidget& window) {
  const QScreen* screen = ScreenOf(window);
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace tessaly::ui
