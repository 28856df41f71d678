#include "ui/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "results/web_addresses.h"
#include "ui/file_properties_window.h"

namespace tessaly::ui {
namespace {

constexpr char kService[] = "org.freedesktop.FileManager1";
constexpr char kObjectPath[] = "/org/freedesktop/FileManager1";
// Long enough for a file manager to be started on demand by the bus.
constexpr int kCallTimeoutMs = 15000;

QString FileUri(const std::string& path) { return QString::fromStdString(FileAddress(path)); }

// Calls `method` with the one file's address and runs `fallBack` when the call cannot be
// made or comes back with an error. The window stays usable while the bus answers.
void CallFileManager(const char* method, const std::string& path, std::function<void()> fallBack) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return fallBack();
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kObjectPath, kService, method);
  call << QStringList{FileUri(path)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [watcher, fallBack = std::move(fallBack)] {
                     if (watcher->isError()) fallBack();
                     watcher->deleteLater();
                   });
}

void OpenFolderWithDefaultHandler(const std::string& folder, OpenFailed failed) {
  OpenOnDesktop(QUrl::fromEncoded(QByteArray::fromStdString(FileAddress(folder))),
                std::move(failed));
}

}  // namespace

bool FileManagerShowProperties(const std::string& path) {
  if (path.empty()) return false;
  CallFileManager("ShowItemProperties", path, [path] { ShowOwnFilePropertiesWindow(path); });
  return true;
}

void FileManagerShowInFolder(const std::string& path, OpenFailed failed) {
  const std::string folder = platform::FolderPart(path);
  if (!platform::FileExists(path)) return OpenFolderWithDefaultHandler(folder, std::move(failed));
  CallFileManager("ShowItems", path, [folder, failed = std::move(failed)] {
    OpenFolderWithDefaultHandler(folder, failed);
  });
}

}  // namespace tessaly::ui
