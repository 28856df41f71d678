// The program's icon, for the title bar and the task switcher of every window.
#pragma once

#include <QIcon>

namespace tessaly::ui {

// The header's magnifier over a page, at the sizes window managers ask for.
QIcon ApplicationIcon();

}  // namespace tessaly::ui
