// Opening the documents that lie next to the program.
#pragma once

#include <QString>

#include "ui/desktop_open.h"

namespace tessaly::ui {

class DesktopShell;

// The folder of the running program's executable, ending with "/".
QString ProgramFolder();

// Hands `fileName` from the program's folder to the desktop, only when a file (not a folder)
// of that name is there; `failed` hears when the desktop could not open it.
void OpenProgramFolderFile(DesktopShell& shell, const QString& fileName, OpenFailed failed = {});

}  // namespace tessaly::ui
