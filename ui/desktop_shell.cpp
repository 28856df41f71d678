#include "ui/desktop_shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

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
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, title, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  }

  // A first version: the folder that holds the file is opened; the file manager's own
  // properties window comes later.
  bool ShowFileProperties(const std::string& path) override {
    ShowFileInFolder(path);
    return true;
  }

  void ShowFileInFolder(const std::string& path) override {
    const QString decoded = QFile::decodeName(QByteArray::fromStdString(path));
    OpenDocument(QFileInfo(decoded).absolutePath());
  }

  void SetClipboardText(const QString& text) override {
    QGuiApplication::clipboard()->setText(text);
  }
};

RealDesktopShell realShell;
DesktopShell* current = nullptr;

}  // namespace

DesktopShell& Shell() { return current ? *current : realShell; }

void SetShell(DesktopShell* shell) { current = shell; }

}  // namespace tessaly::ui
