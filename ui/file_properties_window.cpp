/*
 * Builds a dialog of label rows from a path's file facts and its signature. The constructor fills
 * the fact rows straight away with the text helpers, then hands the slower signature reading to a
 * worker. The result returns through a future watcher to ShowSignature, which writes into two
 * labels that must exist before the reading starts. A stop source ties the worker to the window's
 * life, and each label's object name is the key by which Value finds its row.
 */
#include "ui/file_properties_window.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fileinfo/file_signature.h"
#include "platform/escaped_text.h"
#include "platform/path_rules.h"
#include "ui/path_text.h"

namespace tessaly::ui {
namespace {

// Puts the rounded size beside the exact one: 1536 in a US English locale gives "1.50 KiB (1,536
// bytes)".
QString SizeText(qint64 size) {
  const QLocale locale;
  return QStringLiteral("%1 (%2 bytes)").arg(locale.formattedDataSize(size), locale.toString(size));
}

// Seconds and nanoseconds are joined into milliseconds, so 2 s and 500000000 ns make 2500; the
// result is shown in local time.
QString TimeText(const statx_timestamp& time) {
  const QDateTime when =
      QDateTime::fromMSecsSinceEpoch(time.tv_sec * 1000 + time.tv_nsec / 1000000);
  return QLocale().toString(when, QLocale::LongFormat);
}

// Walks nine bits from the owner's read bit (0400) down to the others' execute bit (0001). The
// file type and set-id bits are left out: mode 0100644 gives "rw-r--r-- (644)".
QString PermissionsText(mode_t mode) {
  static constexpr char kLetters[] = "rwxrwxrwx";
  QString text;
  for (int bit = 0; bit < 9; ++bit)
    text += (mode & (0400 >> bit)) != 0 ? QLatin1Char(kLetters[bit]) : QLatin1Char('-');
  return QStringLiteral("%1 (%2)").arg(text).arg(mode & 0777, 3, 8, QLatin1Char('0'));
}

// The account's name and number; the name comes from the system's databases, which an
// attacker may have written, so it is shown escaped.
QString IdentityText(const char* name, uint id) {
  return name == nullptr ? QString::number(id)
                         : QStringLiteral("%1 (%2)").arg(ShownText(name)).arg(id);
}

QString OwnerText(uid_t id) {
  // The strings that `entry` points to live in this buffer, so it must last until IdentityText has
  // used them.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed look-up and an id without an account both leave `found` null, and the row then shows
  // the number alone.
  getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found);
  return IdentityText(found != nullptr ? found->pw_name : nullptr, id);
}

// Follows the same pattern as OwnerText, with the group database.
QString GroupText(gid_t id) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found);
  return IdentityText(found != nullptr ? found->gr_name : nullptr, id);
}

// The file's kind from its name and its first bytes, read through the path's own bytes;
// opening never blocks, so a FIFO cannot hold the window.
QString TypeText(const std::string& path, const QString& shownName) {
  // Stays empty when the file cannot be opened or is not a regular file; the type then rests on
  // the name alone.
  QByteArray head;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file >= 0) {
    struct stat status {};
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
      head.resize(4096);
      const ssize_t got = read(file, head.data(), static_cast<std::size_t>(head.size()));
      // Cuts the buffer to the bytes really read, so that a short file's padding zeros are not
      // taken for content.
      head.resize(got > 0 ? static_cast<qsizetype>(got) : 0);
    }
    close(file);
  }
  return QMimeDatabase().mimeTypeForFileNameAndData(shownName, head).comment();
}

QString LinkTargetText(const std::string& path) {
  std::string target(4096, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return QStringLiteral("Link");
  // readlink writes no terminator; its returned length alone marks where the target ends.
  target.resize(static_cast<std::size_t>(length));
  return QStringLiteral("Link to %1").arg(ShownText(target));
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
  // Reached only by a value that no case names, since the switch has no default.
  return QString();
}

FilePropertiesWindow::FilePropertiesWindow(const std::string& path, QWidget* parent)
    : QDialog(parent), form_(new QFormLayout) {
  setObjectName(QStringLiteral("FilePropertiesWindow"));
  // Every value is taken from the path's own bytes, and every text that comes from the file,
  // its name or the system's databases is shown escaped.
  const QString name = ShownText(platform::FileNamePart(path));
  setWindowTitle(QStringLiteral("%1 Properties").arg(name));

  AddRow(QStringLiteral("Name"), name);
  AddRow(QStringLiteral("Folder"), ShownText(platform::FolderPart(path)));
  struct statx facts {};
  constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
  // With no flags statx follows a symbolic link, so size, times, owner and permissions are the
  // target's, and a dangling link ends in the Error row.
  if (statx(AT_FDCWD, path.c_str(), 0, kWanted, &facts) != 0) {
    AddRow(QStringLiteral("Error"), QStringLiteral("The file cannot be read: %1")
                                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
  } else {
    struct stat linkStatus {};
    // lstat looks at the link itself, which statx above has already passed through.
    const bool link = lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
    AddRow(QStringLiteral("Type"), link ? LinkTargetText(path) : TypeText(path, name));
    AddRow(QStringLiteral("Size"), SizeText(static_cast<qint64>(facts.stx_size)));
    AddRow(QStringLiteral("Modified"), TimeText(facts.stx_mtime));
    AddRow(QStringLiteral("Accessed"), TimeText(facts.stx_atime));
    AddRow(QStringLiteral("Changed"), TimeText(facts.stx_ctime));
    // Not every file system records a birth time; without this bit the field holds nothing usable,
    // and the row is left out.
    if ((facts.stx_mask & STATX_BTIME) != 0)
      AddRow(QStringLiteral("Created"), TimeText(facts.stx_btime));
    AddRow(QStringLiteral("Owner"), OwnerText(facts.stx_uid));
    AddRow(QStringLiteral("Group"), GroupText(facts.stx_gid));
    AddRow(QStringLiteral("Permissions"), PermissionsText(facts.stx_mode));
  }
  // Both rows are added even after an error above, because ShowSignature writes to them whatever
  // the outcome.
  signature_ = AddRow(QStringLiteral("Signature"), QStringLiteral("Reading..."));
  signer_ = AddRow(QStringLiteral("Signer"), QString());

  // Connected before the future is set, so that a reading that ends quickly is still reported.
  connect(&signatureReading_, &QFutureWatcherBase::finished, this,
          [this] { ShowSignature(signatureReading_.result()); });
  // The worker holds its own copy of the path and a stop token, not the window, so it may outlast
  // the window.
  signatureReading_.setFuture(QtConcurrent::run([path, closed = closed_.get_token()] {
    return GetFileSignatureOutsideRun(path, nullptr, closed);
  }));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // The Close button has the reject role, so its click arrives as `rejected`.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  // The labels become children of the dialog only here, when the form joins a layout that the
  // dialog owns; Value finds nothing before this.
  layout->addLayout(form_);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

// Asks the worker to stop without waiting for it, then cuts the watcher's connection so that
// ShowSignature cannot run on a window being destroyed.
FilePropertiesWindow::~FilePropertiesWindow() {
  closed_.request_stop();
  signatureReading_.disconnect(this);
}

QLabel* FilePropertiesWindow::AddRow(const QString& row, const QString& value) {
  auto* label = new QLabel(value);
  label->setObjectName(row);
  // What a row shows comes from the file, its name or a certificate: never read as markup.
  label->setTextFormat(Qt::PlainText);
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
  // The signer row stays empty without a signer name, even if other texts are present. With signer
  // A, organisation B and issuer C it reads "A (B), issued by C".
  if (signature->signer.empty()) return;
  // The certificate's texts are the signer's own words: escaped like a name.
  QString signer = ShownText(signature->signer);
  if (!signature->organisation.empty()) {
    signer += QStringLiteral(" (%1)").arg(ShownText(signature->organisation));
  }
  if (!signature->issuer.empty()) {
    signer += QStringLiteral(", issued by %1").arg(ShownText(signature->issuer));
  }
  signer_->setText(signer);
}

QString FilePropertiesWindow::Value(const QString& row) const {
  const auto* label = findChild<QLabel*>(row);
  return label != nullptr ? label->text() : QString();
}

void ShowOwnFilePropertiesWindow(const std::string& path) {
  auto* window = new FilePropertiesWindow(path);
  // The window has no parent to delete it, so this attribute is what frees it.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace tessaly::ui
