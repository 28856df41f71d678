// A file's properties in a window of our own, for desktops whose file manager offers none:
// name, folder, type, size, times, owner and permissions, and a program's signature and signer.
// Everything is read through the path's bytes, and every row is plain text.
#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "scan/signature_status.h"

class QFormLayout;
class QLabel;

namespace tessaly::ui {

class FilePropertiesWindow : public QDialog {
  Q_OBJECT

 public:
  explicit FilePropertiesWindow(const std::string& path, QWidget* parent = nullptr);

  ~FilePropertiesWindow() override;

  // The shown value of a row ("Name", "Folder", "Type", "Size", "Modified", "Accessed",
  // "Changed", "Created", "Owner", "Group", "Permissions", "Signature", "Signer", and "Error"
  // in place of the file's facts when they cannot be had); empty when the row is absent. The
  // signature is read on a worker: until it is, its row says so.
  QString Value(const QString& row) const;

  // Shows the outcome of the signature's reading (the worker's reading ends here).
  void ShowSignature(const std::optional<FileSignature>& signature);

 private:
  QLabel* AddRow(const QString& row, const QString& value);

  QFormLayout* form_;
  QLabel* signature_;
  QLabel* signer_;
  // Raised when the window goes, so that a long digest is abandoned between two pieces.
  std::stop_source closed_;
  QFutureWatcher<std::optional<FileSignature>> signatureReading_;
};

// What a signature's outcome means, as the properties window shows it.
QString SignatureStatusText(SignatureStatus status);

// Shows a new window for the file; it deletes itself when closed.
void ShowOwnFilePropertiesWindow(const std::string& path);

}  // namespace tessaly::ui
