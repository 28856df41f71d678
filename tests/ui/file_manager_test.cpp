// The file manager over D-Bus and what stands in where none answers, and the desktop's
// verdict on an opening. The test runs on a private session bus of its own, on which it can
// act as the file manager itself, and with a search path of its own, in which it can put an
// xdg-open of its own.
#include "ui/file_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "../engine/temp_tree.h"
#include "ui/desktop_open.h"
#include "ui/file_properties_window.h"
#include "ui_test_main.h"

using tessaly::testing::TempTree;
using tessaly::ui::FilePropertiesWindow;

class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList items;
  QStringList properties;

 public slots:
  void ShowItems(const QStringList& uris, const QString&) { items << uris; }
  void ShowItemProperties(const QStringList& uris, const QString&) { properties << uris; }
};

// Receives what would have gone to the desktop's default handler for "file:" addresses.
class DefaultHandler : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

class FileManagerTest : public QObject {
  Q_OBJECT

 private:
  FakeFileManager fileManager;
  DefaultHandler defaultHandler;
  QTemporaryDir searchPath;
  std::unique_ptr<TempTree> tree;

  static QList<FilePropertiesWindow*> OwnWindows() {
    QList<FilePropertiesWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<FilePropertiesWindow*>(widget);
          window && window->isVisible()) {
        windows << window;
      }
    }
    return windows;
  }
  static void CloseOwnWindows() {
    for (FilePropertiesWindow* window : OwnWindows()) window->close();
    QTest::qWait(10);
  }
  static bool BusAvailable() { return QDBusConnection::sessionBus().isConnected(); }
  void ServeFileManager(bool serve) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (serve) {
      QVERIFY(bus.registerObject("/org/freedesktop/FileManager1", &fileManager,
                                 QDBusConnection::ExportAllSlots));
      QVERIFY(bus.registerService("org.freedesktop.FileManager1"));
    } else {
      bus.unregisterService("org.freedesktop.FileManager1");
      bus.unregisterObject("/org/freedesktop/FileManager1");
    }
  }

  // Signed programs for the signature rows, made while the machine's own tools can still be
  // found; where they cannot be made, those rows' test skips with the script's words.
  QTemporaryDir signedFixtures;
  QString signedFixturesFailure;
  void MakeSignedFixtures() {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start("bash", {QStringLiteral(TESSALY_FIXTURE_DIR "/../make-signature-fixtures.sh"),
                          signedFixtures.filePath("made")});
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0) {
      signedFixturesFailure = QString::fromLocal8Bit(script.readAll()) + script.errorString();
    }
  }

 private slots:
  // An xdg-open that notes what it was given and ends with `status`.
  void InstallXdgOpen(int status) {
    QFile script(searchPath.filePath("xdg-open"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"%1\"\nexit %2\n")
                     .arg(searchPath.filePath("opened"))
                     .arg(status)
                     .toLocal8Bit());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  QString Opened() const {
    QFile file(searchPath.filePath("opened"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  }

  void initTestCase() {
    QDesktopServices::setUrlHandler("file", &defaultHandler, "open");
    MakeSignedFixtures();
    // Nothing of the machine's own desktop answers: no xdg-open and no browser but what a
    // test puts into its search path.
    QVERIFY(searchPath.isValid());
    qputenv("PATH", QFile::encodeName(searchPath.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
  }
  void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }
  void init() {
    QFile::remove(searchPath.filePath("xdg-open"));
    QFile::remove(searchPath.filePath("opened"));
    tree = std::make_unique<TempTree>();
    fileManager.items.clear();
    fileManager.properties.clear();
    defaultHandler.opened.clear();
  }
  void cleanup() {
    CloseOwnWindows();
    tree.reset();
  }

  void theFileManagerIsAskedWhereOneAnswers() {
    if (!BusAvailable()) QSKIP("no session bus (run under dbus-run-session)");
    ServeFileManager(true);
    tree->File("a dir/x#1.bin", "x");
    QVERIFY(tessaly::ui::FileManagerShowProperties(tree->Path("a dir/x#1.bin")));
    tessaly::ui::FileManagerShowInFolder(tree->Path("a dir/x#1.bin"));
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(tree->Path("a dir/x#1.bin")))
                            .toString(QUrl::FullyEncoded);
    QTRY_COMPARE(fileManager.properties, QStringList{uri});
    QTRY_COMPARE(fileManager.items, QStringList{uri});
    QTest::qWait(50);
    QVERIFY(OwnWindows().isEmpty());
    QVERIFY(defaultHandler.opened.isEmpty());
    ServeFileManager(false);
  }

  void withoutAFileManagerOurOwnWindowsStandIn() {
    if (BusAvailable()) {
      QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
          "org.freedesktop.FileManager1"));
    }
    tree->File("dir/data.bin", "12345");
    QVERIFY(tessaly::ui::FileManagerShowProperties(tree->Path("dir/data.bin")));
    QTRY_COMPARE(OwnWindows().size(), 1);
    QCOMPARE(OwnWindows().first()->Value("Name"), QStringLiteral("data.bin"));
    tessaly::ui::FileManagerShowInFolder(tree->Path("dir/data.bin"));
    QTRY_COMPARE(defaultHandler.opened,
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(tree->Path("dir/")))});
  }

  void aVanishedFileStillOpensItsFolder() {
    if (BusAvailable()) ServeFileManager(true);
    tree->Folder("dir");
    tessaly::ui::FileManagerShowInFolder(tree->Path("dir/gone.bin"));
    QTRY_COMPARE(defaultHandler.opened,
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(tree->Path("dir/")))});
    QVERIFY(fileManager.items.isEmpty());
    if (BusAvailable()) ServeFileManager(false);
  }

  // xdg-open's end tells whether the desktop opened the address: a status other than 0 reaches
  // the caller with its meaning, and 0 reaches nobody.
  void theDesktopsVerdictReachesTheCaller_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("opened") << 0 << QString();
    QTest::newRow("no such file") << 2 << "it does not exist";
    QTest::newRow("no handler") << 3 << "no program to open it was found";
    QTest::newRow("handler failed") << 4 << "the program meant to open it failed";
    QTest::newRow("other") << 9 << "xdg-open ended with status 9";
  }

  void theDesktopsVerdictReachesTheCaller() {
    QFETCH(int, status);
    QFETCH(QString, reason);
    InstallXdgOpen(status);
    QStringList heard;
    tessaly::ui::OpenOnDesktop(QUrl("https://www.example.org/search?q=a%20b"),
                               [&heard](const QString& why) { heard << why; });
    QTRY_COMPARE(Opened(), QStringLiteral("https://www.example.org/search?q=a%20b\n"));
    if (status == 0) {
      QTest::qWait(100);
      QVERIFY(heard.isEmpty());
    } else {
      QTRY_COMPARE(heard, QStringList{reason});
    }
  }

  void withoutAnyOpenerTheRefusalIsHeard() {
    QStringList heard;
    tessaly::ui::OpenOnDesktop(QUrl("https://www.example.org/"),
                               [&heard](const QString& why) { heard << why; });
    QCOMPARE(heard, QStringList{"no program to open it was found"});
  }

  void ownPropertiesWindowShowsTheFilesFacts() {
    tree->File("dir/notes.txt", "hello");
    chmod(tree->Path("dir/notes.txt").c_str(), 0640);
    const FilePropertiesWindow window(tree->Path("dir/notes.txt"));
    const QFileInfo info(QString::fromStdString(tree->Path("dir/notes.txt")));
    QCOMPARE(window.Value("Name"), QStringLiteral("notes.txt"));
    QCOMPARE(window.Value("Folder"), QString::fromStdString(tree->Path("dir/")));
    QVERIFY2(window.Value("Size").endsWith("(5 bytes)"), qPrintable(window.Value("Size")));
    QCOMPARE(window.Value("Permissions"), QStringLiteral("rw-r----- (640)"));
    QVERIFY(window.Value("Owner").startsWith(info.owner()));
    QVERIFY(window.Value("Group").startsWith(info.group()));
    QVERIFY(!window.Value("Modified").isEmpty());
    QVERIFY(!window.Value("Type").isEmpty());
    QVERIFY(window.Value("Nonexistent row").isEmpty());
    // Not a program: nothing to sign.
    QTRY_VERIFY(window.Value("Signature").startsWith("None"));
    QCOMPARE(window.Value("Signer"), QString());
  }

  // A name that is not UTF-8 is asked by its bytes: its facts are the file's, not those of
  // a path decoded and encoded again, and the name shows its bytes escaped.
  void ownPropertiesWindowReadsANameThatIsNotUtf8ByItsBytes() {
    const std::string name = "bad\xFF\xFEutf8.exe";
    tree->File("dir/" + name, "12345");
    chmod(tree->Path("dir/" + name).c_str(), 0640);
    const FilePropertiesWindow window(tree->Path("dir/" + name));
    QCOMPARE(window.Value("Name"), QStringLiteral("bad\\xFF\\xFEutf8.exe"));
    QVERIFY2(window.Value("Size").endsWith("(5 bytes)"), qPrintable(window.Value("Size")));
    QCOMPARE(window.Value("Permissions"), QStringLiteral("rw-r----- (640)"));
    QVERIFY(!window.Value("Modified").isEmpty());
    QCOMPARE(window.Value("Owner"),
             QStringLiteral("%1 (%2)")
                 .arg(QFileInfo(QString::fromStdString(tree->Path("dir"))).owner())
                 .arg(geteuid()));
    QCOMPARE(window.Value("Error"), QString());
  }

  // A file that cannot be asked says so rather than showing empty facts.
  void ownPropertiesWindowTellsWhyAFileCannotBeRead() {
    const FilePropertiesWindow window(tree->Path("gone.exe"));
    QCOMPARE(window.Value("Error"),
             QStringLiteral("The file cannot be read: No such file or directory"));
    QCOMPARE(window.Value("Size"), QString());
  }

  // What comes from a name or a certificate is shown as written, never read as markup, and
  // a name that would reorder its text or break its line shows its controls escaped.
  void ownPropertiesWindowShowsNamesAndSignersAsPlainText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bold") << "<b>bold.exe"
                          << "<b>bold.exe";
    QTest::newRow("picture") << "<img src=x>.exe"
                             << "<img src=x>.exe";
    QTest::newRow("entity") << "a&amp;b.exe"
                            << "a&amp;b.exe";
    QTest::newRow("override") << QString::fromUtf8("rtl\u202Eexe.txt") << "rtl\\u202Eexe.txt";
    QTest::newRow("new line") << "new\nline.exe"
                              << "new\\nline.exe";
  }
  void ownPropertiesWindowShowsNamesAndSignersAsPlainText() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    tree->File("dir/" + name.toStdString(), "x");
    FilePropertiesWindow window(tree->Path("dir/" + name.toStdString()));
    tessaly::FileSignature signature;
    signature.status = tessaly::SignatureStatus::Valid;
    signature.signer = name.toStdString();
    signature.organisation = "<i>Org</i>";
    signature.issuer = "&lt;CA&gt;";
    window.ShowSignature(signature);
    QCOMPARE(window.Value("Name"), shown);
    QCOMPARE(window.Value("Signer"), shown + " (<i>Org</i>), issued by &lt;CA&gt;");
    for (QLabel* row : window.findChildren<QLabel*>()) {
      if (!row->objectName().isEmpty() && !row->objectName().startsWith("qt_"))
        QCOMPARE(row->textFormat(), Qt::PlainText);
    }
    QVERIFY(!window.windowTitle().contains(QChar(0x202E)));
  }

  void ownPropertiesWindowShowsTheSignatureAndSigner() {
    if (!signedFixturesFailure.isEmpty()) QSKIP(qPrintable(signedFixturesFailure));
    const struct {
      const char* file;
      const char* status;
      bool signer;
    } cases[] = {
        {"signed-sha256.exe", "Valid", true},
        {"bad-digest.exe", "Bad digest", true},
        {"unsigned.exe", "Unsigned", false},
    };
    for (const auto& c : cases) {
      const FilePropertiesWindow window(
          signedFixtures.filePath(QStringLiteral("made/%1").arg(c.file)).toStdString());
      QTRY_VERIFY2(window.Value("Signature").startsWith(c.status),
                   qPrintable(window.Value("Signature")));
      QCOMPARE(window.Value("Signer"),
               c.signer ? QStringLiteral("Quillmoor Fixture Signer (Quillmoor Test Works), "
                                         "issued by Quillmoor Fixture CA")
                        : QString());
    }
  }
};

TESSALY_UI_TEST_MAIN(FileManagerTest)
#include "file_manager_test.moc"
