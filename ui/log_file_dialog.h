// The save dialog of Export List and the name it settles on.
#pragma once

#include <QString>

class QDateTime;
class QFileDialog;
class QWidget;

namespace tessaly::ui {

inline constexpr char kSaveDialogTitle[] = "Save file as...";
inline constexpr char kLogFileFilter[] = "Log File (*.log)";
inline constexpr char kLogFileSuffix[] = "log";

// A new dialog for every export: the title, the one filter, "log" as the default extension,
// the desktop folder, the proposed "Log_" name for `now` (local time); an existing file is
// taken without a question (the export appends to it).
QFileDialog* NewLogFileDialog(QWidget* parent, const QDateTime& now);

// The proposed name's time ends in ".ss", which the dialog takes for an extension; a name
// whose last suffix is missing or only digits gets ".log" added.
QString WithLogSuffix(const QString& path);

}  // namespace tessaly::ui
