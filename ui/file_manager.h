// The desktop's file manager, reached over D-Bus (org.freedesktop.FileManager1), for a file's
// properties and for showing a file in its folder; where no file manager answers, a
// properties window of our own and the desktop's default handler on the folder.
#pragma once

#include <string>

#include "ui/desktop_open.h"

namespace tessaly::ui {

// Asks the file manager for the file's properties window (ShowItemProperties); when none
// answers, shows our own. The answer comes later, so this gives true once one of the two is
// on its way, and false only for an empty path.
bool FileManagerShowProperties(const std::string& path);

// Asks the file manager to open the file's folder with the file selected (ShowItems); when
// none answers, or the file is gone, opens the folder with the desktop's default handler,
// and `failed` hears when that could not open it either.
void FileManagerShowInFolder(const std::string& path, OpenFailed failed = {});

}  // namespace tessaly::ui
