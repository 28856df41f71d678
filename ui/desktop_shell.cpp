/*
 * Carries out the windows' requests with Qt and the file manager helpers. Targets are made into
 * URLs before they go to OpenOnDesktop, while file paths are passed on as bytes. Failure callbacks
 * are handed along and not called here.
 */
#include "ui/desktop_shell.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "ui/file_manager.h"

namespace tessaly::ui {

namespace {

QUrl TargetUrl(const QString& target) {
  const QUrl asUrl(target, QUrl::StrictMode);
  // A leading slash settles that the target is a path. "/tmp/a#b" thus goes through fromLocalFile,
  // which keeps the "#" in the name instead of starting a fragment there.
  if (!target.startsWith(QLatin1Char('/')) && asUrl.isValid() && !asUrl.scheme().isEmpty())
    return asUrl;
  return QUrl::fromLocalFile(target);
}

}  // namespace

void SystemDesktopShell::OpenDocument(const QString& target, OpenFailed failed) {
  OpenOnDesktop(TargetUrl(target), std::move(failed));
}

std::optional<QString> SystemDesktopShell::BrowseForFolder(const QString& title, QWidget* parent) {
  const QString chosen =
      QFileDialog::getExistingDirectory(parent, title, QString(), FolderPickerOptions());
  // A cancelled picker gives a null string, which must not pass for a folder.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

bool SystemDesktopShell::ShowFileProperties(const std::string& path) {
  return FileManagerShowProperties(path);
}

void SystemDesktopShell::ShowFileInFolder(const std::string& path, OpenFailed failed) {
  FileManagerShowInFolder(path, std::move(failed));
}

void SystemDesktopShell::SetClipboard(const QString& text, const QByteArray& uriList) {
  // The clipboard takes ownership of this object. Both formats go into the one object, since a
  // second setMimeData would replace the first.
  auto* data = new QMimeData;
  data->setText(text);
  if (!uriList.isEmpty()) data->setData(QStringLiteral("text/uri-list"), uriList);
  QGuiApplication::clipboard()->setMimeData(data);
}

// Folders only, and no way to create one: the picker chooses, it does not make. A read-only
// picker offers no New Folder button.
QFileDialog::Options FolderPickerOptions() {
  return QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::ReadOnly;
}

}  // namespace tessaly::ui
