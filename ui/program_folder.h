// Opening the documents that lie next to the program.
#pragma once

#include <QString>

namespace tessaly::ui {

class DesktopShell;

// The folder of the running program's executable, ending with "/".
QString ProgramFolder();

// Hands `fileName` from the program's folder to the desktop, only when a file (not a folder)
// of that name is there.
void OpenProgramFolderFile(DesktopShell& shell, const QString& fileName);

}  // namespace tessaly::ui
