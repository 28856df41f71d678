/*
 * Fills the place markers of the composed texts. Each function hands its values to one arg() call,
 * which replaces the markers in a single pass, so a path that itself holds "%2" is shown as it is
 * and never taken for a marker.
 */
#include "ui/message_texts.h"

namespace tessaly::ui {

QString ExportFailedText(const QString& path, const QString& reason) {
  return QStringLiteral("%1\n\n%2: %3")
      .arg(QString::fromLatin1(kExportFailedMessage), path, reason);
}

QString DeleteFailedText(const QString& path, const QString& reason) {
  return QStringLiteral("%1\n\n%2: %3")
      .arg(QString::fromLatin1(kDeleteFailedMessage), path, reason);
}

// `typed` is quoted because it may be empty or end in spaces.
QString SizeLimitSetBackText(const QString& typed, const QString& setBackTo) {
  return QStringLiteral(
             "The size limit \"%1\" is not a whole number from 1 to 10000000; it was set back "
             "to %2.")
      .arg(typed, setBackTo);
}

QString SearchEndedEarlyText(const QString& reason) {
  return QStringLiteral("The search ended early: %1").arg(reason);
}

QString ShellFailedText(const QString& action, const QString& target, const QString& reason) {
  return QStringLiteral("%1: the desktop could not open %2 (%3).").arg(action, target, reason);
}

}  // namespace tessaly::ui
