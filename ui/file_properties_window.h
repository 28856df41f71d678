// A file's properties in a window of our own, for desktops whose file manager offers none:
// name, folder, type, size, times, owner and permissions.
#pragma once

#include <QDialog>
#include <string>

class QFormLayout;

namespace tessaly::ui {

class FilePropertiesWindow : public QDialog {
  Q_OBJECT

 public:
  explicit FilePropertiesWindow(const std::string& path, QWidget* parent = nullptr);

  // The shown value of a row ("Name", "Folder", "Type", "Size", "Modified", "Accessed",
  // "Changed", "Created", "Owner", "Group", "Permissions"); empty when the row is absent.
  QString Value(const QString& row) const;

 private:
  void AddRow(const QString& row, const QString& value);
  QFormLayout* form_;
};

// Shows a new window for the file; it deletes itself when closed.
void ShowOwnFilePropertiesWindow(const std::string& path);

}  // namespace tessaly::ui
