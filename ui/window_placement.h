// Where the program's windows open, and how large the main window may be: centred by their
// frame (title bar and borders included), never above or left of the desktop's top-left
// corner, and kept within the screen's available area so that the title bar stays reachable.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

namespace tessaly::ui {

// Moves `window` so that its frame is centred over `area`; with `keepOnScreen`, then into
// the available area of its screen as far as it fits (its top-left corner first). Before a
// window is first shown its frame is not known; the frame that the window manager gave
// `frameModel` (a window already on screen), if any, stands in for it.
void CentreFrameOver(QWidget& window, const QRect& area, const QWidget* frameModel = nullptr,
                     bool keepOnScreen = false);

// The top-left corner for a frame of `frameSize` centred over `area`, kept inside `desktop`'s
// top and left edges, and then moved into `available` (unless it is empty) as far as the
// frame fits there: a frame larger than `available` keeps its top-left corner in it.
QPoint CentredTopLeft(const QRect& area, const QSize& frameSize, const QRect& desktop,
                      const QRect& available = QRect());

// What a window needs of the screen, in the screen's device-independent pixels: `layout` is
// the client area's width and its height down to the lowest control the user must reach;
// `menuHeight` the menu bar above it; `titleHeight` and `borderWidth` an estimate of the
// window manager's frame (unknown before the window is first shown).
struct ScreenNeeds {
  QSize layout;
  int menuHeight = 0;
  int titleHeight = 0;
  int borderWidth = 0;
};

// The factor (at most 1) by which the layout must shrink so that the title bar, the whole
// width and every control down to the lowest one fit `available`; 1 where they fit as they
// are.
double FitFactor(const ScreenNeeds& needs, const QRect& available);

// The window manager's frame as the fit reckons with it before the window has one, in pixels
// of the 96-dpi layout: a title bar of common height and thin borders. Window managers draw
// their captions in the desktop's font, so the frame grows with the dpi as the layout does.
inline constexpr int kTitleBarEstimate = 20;
inline constexpr int kBorderEstimate = 1;

// The available area of the screen `window` opens on (its work area: without panels and
// docks), in device-independent pixels.
QRect AvailableArea(const QWidget& window);

}  // namespace tessaly::ui
