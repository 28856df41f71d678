#include "ui/file_properties_window.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "fileinfo/file_signature.h"
#include "platform/path_rules.h"
#include "ui/path_text.h"

namespace tessaly::ui {
namespace {

QString SizeText(qint64 size) {
  const QLocale locale;
  return QStringLiteral("%1 (%2 bytes)").arg(locale.formattedDataSize(size), locale.toString(size));
}

QString TimeText(const QDateTime& time) {
  return time.isValid() ? QLocale().toString(time, QLocale::LongFormat) : QString();
}

QString PermissionsText(QFileDevice::Permissions permissions) {
  static constexpr std::pair<QFileDevice::Permission, char> kBits[] = {
      {QFileDevice::ReadOwner, 'r'}, {QFileDevice::WriteOwner, 'w'}, {QFileDevice::ExeOwner, 'x'},
      {QFileDevice::ReadGroup, 'r'}, {QFileDevice::WriteGroup, 'w'}, {QFileDevice::ExeGroup, 'x'},
      {QFileDevice::ReadOther, 'r'}, {QFileDevice::WriteOther, 'w'}, {QFileDevice::ExeOther, 'x'},
  };
  QString text;
  int octal = 0;
  for (const auto& [bit, letter] : kBits) {
    const bool set = permissions.testFlag(bit);
    text += set ? QChar::fromLatin1(letter) : QLatin1Char('-');
    octal = octal * 2 + (set ? 1 : 0);
  }
  return QStringLiteral("%1 (%2)").arg(text).arg(octal, 3, 8, QLatin1Char('0'));
}

QString IdentityText(const QString& name, uint id) {
  return name.isEmpty() ? QString::number(id) : QStringLiteral("%1 (%2)").arg(name).arg(id);
}

}  // namespace

QString SignatureStatusText(SignatureStatus status) {
  switch (status) {
    case SignatureStatus::Unsigned:
      return QStringLiteral("Unsigned: the program has no signature");
    case SignatureStatus::Malformed:
      return QStringLiteral("Malformed: the signature cannot be read");
    case SignatureStatus::BadDigest:
      return QStringLiteral("Bad digest: the file was changed after it was signed");
    case SignatureStatus::BadSignature:
      return QStringLiteral("Bad signature: the signer's certificate does not verify it");
    case SignatureStatus::Valid:
      return QStringLiteral(
          "Valid: the signature and the file digest hold (who issued the signer's certificate "
          "is not checked)");
    case SignatureStatus::Trusted:
      return QStringLiteral("Trusted: valid, and the signer's certificate chains to the store");
    case SignatureStatus::Untrusted:
      return QStringLiteral(
          "Untrusted: valid, but the signer's certificate does not chain to the store");
  }
  return QString();
}

FilePropertiesWindow::FilePropertiesWindow(const std::string& path, QWidget* parent)
    : QDialog(parent), form_(new QFormLayout) {
  setObjectName(QStringLiteral("FilePropertiesWindow"));
  const QString name = PathText(platform::FileNamePart(path));
  setWindowTitle(QStringLiteral("%1 Properties").arg(name));
  const QFileInfo info(PathText(path));

  AddRow(QStringLiteral("Name"), name);
  AddRow(QStringLiteral("Folder"), PathText(platform::FolderPart(path)));
  const QString type = info.isSymLink() ? QStringLiteral("Link to %1").arg(info.symLinkTarget())
                                        : QMimeDatabase().mimeTypeForFile(info).comment();
  AddRow(QStringLiteral("Type"), type);
  AddRow(QStringLiteral("Size"), SizeText(info.size()));
  AddRow(QStringLiteral("Modified"), TimeText(info.lastModified()));
  AddRow(QStringLiteral("Accessed"), TimeText(info.lastRead()));
  AddRow(QStringLiteral("Changed"), TimeText(info.metadataChangeTime()));
  if (info.birthTime().isValid()) AddRow(QStringLiteral("Created"), TimeText(info.birthTime()));
  AddRow(QStringLiteral("Owner"), IdentityText(info.owner(), info.ownerId()));
  AddRow(QStringLiteral("Group"), IdentityText(info.group(), info.groupId()));
  AddRow(QStringLiteral("Permissions"), PermissionsText(info.permissions()));
  signature_ = AddRow(QStringLiteral("Signature"), QStringLiteral("Reading..."));
  signer_ = AddRow(QStringLiteral("Signer"), QString());

  connect(&signatureReading_, &QFutureWatcherBase::finished, this,
          [this] { ShowSignature(signatureReading_.result()); });
  signatureReading_.setFuture(QtConcurrent::run([path, closed = closed_.get_token()] {
    return GetFileSignatureOutsideRun(path, nullptr, closed);
  }));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form_);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

FilePropertiesWindow::~FilePropertiesWindow() {
  closed_.request_stop();
  signatureReading_.disconnect(this);
}

QLabel* FilePropertiesWindow::AddRow(const QString& row, const QString& value) {
  auto* label = new QLabel(value);
  label->setObjectName(row);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  form_->addRow(row + QLatin1Char(':'), label);
  return label;
}

void FilePropertiesWindow::ShowSignature(const std::optional<FileSignature>& signature) {
  if (!signature) {
    signature_->setText(QStringLiteral("None: not a program, or it could not be read"));
    return;
  }
  signature_->setText(SignatureStatusText(signature->status));
  if (signature->signer.empty()) return;
  QString signer = QString::fromStdString(signature->signer);
  if (!signature->organisation.empty()) {
    signer += QStringLiteral(" (%1)").arg(QString::fromStdString(signature->organisation));
  }
  if (!signature->issuer.empty()) {
    signer += QStringLiteral(", issued by %1").arg(QString::fromStdString(signature->issuer));
  }
  signer_->setText(signer);
}

QString FilePropertiesWindow::Value(const QString& row) const {
  const auto* label = findChild<QLabel*>(row);
  return label != nullptr ? label->text() : QString();
}

void ShowOwnFilePropertiesWindow(const std::string& path) {
  auto* window = new FilePropertiesWindow(path);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace tessaly::ui
