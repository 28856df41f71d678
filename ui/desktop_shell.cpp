#include "ui/desktop_shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>

#include "ui/file_manager.h"

namespace tessaly::ui {

namespace {

QUrl TargetUrl(const QString& target) {
  const QUrl asUrl(target, QUrl::StrictMode);
  if (!target.startsWith(QLatin1Char('/')) && asUrl.isValid() && !asUrl.scheme().isEmpty())
    return asUrl;
  return QUrl::fromLocalFile(target);
}

class RealDesktopShell final : public DesktopShell {
 public:
  void OpenDocument(const QString& target) override {
    QDesktopServices::openUrl(TargetUrl(target));
  }

  std::optional<QString> BrowseForFolder(const QString& title, QWidget* parent) override {
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, title, QString(), FolderPickerOptions());
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  }

  bool ShowFileProperties(const std::string& path) override {
    return FileManagerShowProperties(path);
  }

  void ShowFileInFolder(const std::string& path) override { FileManagerShowInFolder(path); }

  void SetClipboardText(const QString& text) override {
    QGuiApplication::clipboard()->setText(text);
  }
};

RealDesktopShell realShell;
DesktopShell* current = nullptr;

}  // namespace

// Folders only, and no way to create one: the picker chooses, it does not make. A read-only
// picker offers no New Folder button.
QFileDialog::Options FolderPickerOptions() {
  return QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::ReadOnly;
}

DesktopShell& Shell() { return current ? *current : realShell; }

void SetShell(DesktopShell* shell) { current = shell; }

}  // namespace tessaly::ui
