/*
 * Starts xdg-open as a child process and turns a bad end into one call of the caller's callback,
 * or falls back on Qt's opener. A refusal by Qt's opener reaches the callback before OpenOnDesktop
 * returns, while an exit status of xdg-open comes later through the event loop. TellWhenNotOpened
 * makes a callback that puts the reason in a message box.
 */
#include "ui/desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "ui/message_boxes.h"
#include "ui/message_texts.h"

namespace tessaly::ui {
namespace {

constexpr char kNoHandler[] = "no program to open it was found";

// Sandboxed programs (Flatpak, Snap) cannot start the desktop's handlers themselves; Qt goes
// through the desktop portal for them.
bool InSandbox() {
  return QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
}

}  // namespace

// Expects a failure: OpenOnDesktop keeps status 0 away from it. A status outside 1 to 4 is shown
// as a number, so 127 gives "xdg-open ended with status 127".
QString XdgOpenFailureReason(int exitStatus) {
  // The exit statuses that xdg-open documents.
  switch (exitStatus) {
    case 1:
      return QStringLiteral("the desktop could not read the request");
    case 2:
      return QStringLiteral("it does not exist");
    case 3:
      return QString::fromLatin1(kNoHandler);
    case 4:
      return QStringLiteral("the program meant to open it failed");
    default:
      return QStringLiteral("xdg-open ended with status %1").arg(exitStatus);
  }
}

void OpenOnDesktop(const QUrl& url, OpenFailed failed) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty() || InSandbox()) {
    if (!QDesktopServices::openUrl(url) && failed) failed(QString::fromLatin1(kNoHandler));
    return;
  }
  // The application is the parent, so the process can outlive the window that asked for it; the
  // handlers below delete it once it has ended.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  // The address goes as one argument with no shell between, so it needs no quoting.
  process->setArguments({QString::fromUtf8(url.toEncoded())});
  // What xdg-open and the viewer print is theirs to say, on the program's own streams.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process,
                   [process, failed](int exitCode, QProcess::ExitStatus exitStatus) {
                     // The exit code means something only after a normal exit, so a crash is
                     // tested first.
                     if (failed && exitStatus != QProcess::NormalExit) {
                       failed(QStringLiteral("xdg-open ended abnormally"));
                     } else if (failed && exitCode != 0) {
                       failed(XdgOpenFailureReason(exitCode));
                     }
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, failed](QProcess::ProcessError error) {
                     // Only a failed start has no finished() after it. A crash raises both signals
                     // and would be reported twice if it were handled here too.
                     if (error != QProcess::FailedToStart) return;
                     if (failed) failed(QStringLiteral("xdg-open could not be started"));
                     process->deleteLater();
                   });
  process->start();
}

OpenFailed TellWhenNotOpened(QObject* owner, MessageBoxes& messages, const QString& action,
                             const QString& target) {
  // The answer may come after the owner is destroyed; the QPointer is then null and the reason is
  // dropped. `messages` is held by plain reference, so it must live as long as the owner does.
  return [owner = QPointer<QObject>(owner), &messages, action, target](const QString& reason) {
    if (!owner) return;
    messages.Show(ShellFailedText(action, target, reason), MessageIcon::Warning,
                  MessageButtons::Ok);
  };
}

}  // namespace tessaly::ui
