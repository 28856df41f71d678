/*
 * Builds the save dialog for an exported log and completes the path chosen in it. The caller runs
 * the dialog, then passes its path through the suffix step.
 */
#include "ui/log_file_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <ctime>

#include "results/export_log.h"
#include "ui/locale_separators.h"

namespace tessaly::ui {

namespace {

// The calendar fields the log's name is made of.
std::tm TimeFields(const QDateTime& when) {
  const QDateTime local = when.toLocalTime();
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  fields.tm_year = local.date().year() - 1900;
  fields.tm_mon = local.date().month() - 1;
  fields.tm_mday = local.date().day();
  fields.tm_hour = local.time().hour();
  fields.tm_min = local.time().minute();
  fields.tm_sec = local.time().second();
  return fields;
}

}  // namespace

// The dialog is returned unshown; a non-null parent deletes it unless the caller does so first.
QFileDialog* NewLogFileDialog(QWidget* parent, const QDateTime& now) {
  auto* dialog = new QFileDialog(parent, QString::fromLatin1(kSaveDialogTitle));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(QString::fromLatin1(kLogFileFilter));
  dialog->setDefaultSuffix(QString::fromLatin1(kLogFileSuffix));
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Without a known desktop folder the dialog keeps its own starting folder.
  if (!desktop.isEmpty()) dialog->setDirectory(desktop);
  const DateTimeSeparators separators = SeparatorsOf(QLocale::system());
  const std::string name =
      ProposedLogFileName(GetTimestampText(TimeFields(now), separators.date, separators.time));
  dialog->selectFile(QString::fromStdString(name));
  return dialog;
}

QString WithLogSuffix(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  // Starts false for an empty suffix, which the test below handles separately.
  bool onlyDigits = !suffix.isEmpty();
  for (QChar c : suffix) onlyDigits = onlyDigits && c.isDigit();
  // "a.45" becomes "a.45.log", while "a.txt" and "a.7z" stay as typed.
  if (suffix.isEmpty() || onlyDigits)
    return path + QLatin1Char('.') + QLatin1String(kLogFileSuffix);
  return path;
}

}  // namespace tessaly::ui
