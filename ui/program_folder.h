// Opening the documents that lie next to the program.
#pragma once

#include <QString>

namespace tessaly::ui {

// The folder of the running program's executable, ending with "/".
QString ProgramFolder();

// Hands `fileName` from the program's folder to the desktop, only when a file (not a folder)
// of that name is there.
void OpenProgramFolderFile(const QString& fileName);

}  // namespace tessaly::ui
