/*
 * Opens documents beside the executable; a name with no file behind it is passed over silently,
 * without calling `failed`.
 */
#include "ui/program_folder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "ui/desktop_shell.h"

namespace tessaly::ui {

QString ProgramFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  // Only a root folder already ends in a slash.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

void OpenProgramFolderFile(DesktopShell& shell, const QString& fileName, OpenFailed failed) {
  const QString path = ProgramFolder() + fileName;
  if (QFileInfo(path).isFile()) shell.OpenDocument(path, std::move(failed));
}

}  // namespace tessaly::ui
