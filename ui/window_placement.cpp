#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tessaly::ui {

namespace {

QSize FrameSize(const QWidget& window, const QWidget* frameModel) {
  QRect frame = window.frameGeometry();
  if (frame == window.geometry() && frameModel != nullptr) {
    const QRect outer = frameModel->frameGeometry();
    const QRect inner = frameModel->geometry();
    frame = frame.marginsAdded(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                        outer.right() - inner.right(),
                                        outer.bottom() - inner.bottom()));
  }
  return frame.size();
}

}  // namespace

QPoint CentredTopLeft(const QRect& area, const QSize& frameSize, const QRect& desktop) {
  return {std::max(desktop.left(), area.left() + (area.width() - frameSize.width()) / 2),
          std::max(desktop.top(), area.top() + (area.height() - frameSize.height()) / 2)};
}

void CentreFrameOver(QWidget& window, const QRect& area, const QWidget* frameModel) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->virtualGeometry() : area;
  // A top-level window's position is its frame's.
  window.move(CentredTopLeft(area, FrameSize(window, frameModel), desktop));
}

}  // namespace tessaly::ui
