#include "ui/message_texts.h"

namespace tessaly::ui {

QString ExportFailedText(const QString& path, const QString& reason) {
  return QStringLiteral("%1\n\n%2: %3")
      .arg(QString::fromLatin1(kExportFailedMessage), path, reason);
}

QString SearchEndedEarlyText(const QString& reason) {
  return QStringLiteral("The search ended early: %1").arg(reason);
}

QString ShellFailedText(const QString& action, const QString& target, const QString& reason) {
  return QStringLiteral("%1: the desktop could not open %2 (%3).").arg(action, target, reason);
}

}  // namespace tessaly::ui
