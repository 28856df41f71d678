// The window font: Tahoma 8 pt where a free Tahoma is installed (Debian's fonts-wine), the
// system's sans font elsewhere.
#pragma once

#include <QString>

class QWidget;

namespace tessaly::ui {

// Loads the font file when present and makes the window font the application's default.
// Gives the family in use.
QString InstallWindowFont();

// The family InstallWindowFont settled on (the system's sans font before it ran).
QString WindowFontFamily();

// How many device-independent pixels one pixel of the 96-dpi layout takes on this screen.
double LayoutScale(const QWidget* widget);
int Scaled(const QWidget* widget, int pixelsAt96Dpi);

}  // namespace tessaly::ui
