// The about dialog: its layout and texts, its links, and that only the window's own close
// command closes it.
#include "ui/about_dialog.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "fake_seams.h"
#include "results/web_settings.h"
#include "tessaly_version.h"
#include "ui/click_label.h"
#include "ui/message_texts.h"
#include "ui/named_widget.h"
#include "ui_test_main.h"

using tessaly::testing::FakeMessages;
using tessaly::testing::FakeShell;
using tessaly::ui::AboutDialog;
using tessaly::ui::Named;

class AboutDialogTest : public QObject {
  Q_OBJECT

 private:
  FakeShell shell;
  FakeMessages messages;
  QTemporaryDir programFolder;

 private slots:
  void init() {
    shell = FakeShell();
    messages = FakeMessages();
  }

  void layoutAndTexts() {
    AboutDialog aboutDialog(shell, messages, nullptr, programFolder.path());
    QCOMPARE(aboutDialog.windowTitle(), QStringLiteral("About"));
    QCOMPARE(aboutDialog.minimumSize(), QSize(509, 301));
    QCOMPARE(aboutDialog.maximumSize(), QSize(509, 301));
    const Qt::WindowFlags flags = aboutDialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    QCOMPARE(Named<QWidget>(aboutDialog, "Panel1")->geometry(), QRect(0, 0, 509, 53));
    QCOMPARE(Named<QWidget>(aboutDialog, "Panel1")->palette().color(QPalette::Window),
             QColor(Qt::white));
    QCOMPARE(Named<QFrame>(aboutDialog, "Bevel2")->geometry(), QRect(0, 53, 509, 2));
    QCOMPARE(Named<QLabel>(aboutDialog, "Image1")->pos(), QPoint(42, 16));
    QCOMPARE(Named<QLabel>(aboutDialog, "Image1")->pixmap().deviceIndependentSize().toSize(),
             QSize(280, 19));

    struct Row {
      QLabel* label;
      QPoint at;
      QString text;
      int pixelSize;
      bool underlined;
    };
    const Row rows[] = {
        {Named<QLabel>(aboutDialog, "Label1"), {42, 80}, "Quillmoor Tessaly", 13, false},
        {Named<QLabel>(aboutDialog, "Label7"),
         {42, 111},
         QStringLiteral("Version %1 (13 January 2016)").arg(QLatin1String(tessaly::kVersion)),
         11,
         false},
        {Named<QLabel>(aboutDialog, "Label2"), {42, 139}, tessaly::ui::MakerNotice(), 11, false},
        {Named<tessaly::ui::ClickLabel>(aboutDialog, "Label3"),
         {42, 166},
         tessaly::ui::MakerWebAddressText(),
         11,
         true},
        {Named<tessaly::ui::ClickLabel>(aboutDialog, "Label4"),
         {42, 195},
         "End User License Agreement",
         11,
         true},
    };
    for (const Row& row : rows) {
      QCOMPARE(row.label->pos(), row.at);
      QCOMPARE(row.label->text(), row.text);
      QCOMPARE(row.label->font().pixelSize(), row.pixelSize);
      QVERIFY(row.label->font().bold());
      QCOMPARE(row.label->font().underline(), row.underlined);
    }
    QVERIFY(!tessaly::ui::MakerNotice().isEmpty());
    QCOMPARE(Named<tessaly::ui::ClickLabel>(aboutDialog, "Label3")
                 ->palette()
                 .color(QPalette::WindowText),
             QColor(0, 0, 128));
    QCOMPARE(Named<tessaly::ui::ClickLabel>(aboutDialog, "imgFacebookLike")->geometry(),
             QRect(42, 231, 36, 33));
    QCOMPARE(Named<tessaly::ui::ClickLabel>(aboutDialog, "imgTweet")->geometry(),
             QRect(93, 231, 36, 33));
    for (QLabel* picture : {Named<tessaly::ui::ClickLabel>(aboutDialog, "imgFacebookLike"),
                            Named<tessaly::ui::ClickLabel>(aboutDialog, "imgTweet")}) {
      QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
      QVERIFY(picture->toolTip().isEmpty());
      QCOMPARE(picture->cursor().shape(), Qt::PointingHandCursor);
    }
    // Something was drawn: the logos are not blank.
    const QImage logo = Named<tessaly::ui::ClickLabel>(aboutDialog, "imgTweet")->pixmap().toImage();
    QVERIFY(logo.pixelColor(logo.width() / 2, logo.height() / 8).alpha() > 0);
  }

  void noControlTakesTheFocus() {
    AboutDialog aboutDialog(shell, messages, nullptr, programFolder.path());
    const auto children = aboutDialog.findChildren<QWidget*>();
    QVERIFY(children.size() >= 10);
    for (const QWidget* child : children) {
      QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    }
  }

  void escapeAndEnterDoNotCloseIt() {
    AboutDialog aboutDialog(shell, messages, nullptr, programFolder.path());
    aboutDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aboutDialog));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      QTest::keyClick(&aboutDialog, key);
      QVERIFY(aboutDialog.isVisible());
    }
    aboutDialog.close();  // the close box
    QVERIFY(!aboutDialog.isVisible());
  }

  void linksOpenTheMakerPagesAndTheDialogStays() {
    AboutDialog aboutDialog(shell, messages, nullptr, programFolder.path());
    aboutDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aboutDialog));
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(aboutDialog, "Label3"), Qt::LeftButton);
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(aboutDialog, "imgTweet"), Qt::LeftButton);
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(aboutDialog, "imgFacebookLike"),
                      Qt::LeftButton);
    QTest::mouseClick(Named<QLabel>(aboutDialog, "Label1"), Qt::LeftButton);  // not a link
    QCOMPARE(shell.opened,
             QStringList({tessaly::settings::MakerHomePage, tessaly::settings::MakerTwitterPage,
                          tessaly::settings::MakerFacebookPage}));
    QVERIFY(aboutDialog.isVisible());
  }

  // A link the desktop could not open says so, naming the link and the address; the dialog
  // stays.
  void aLinkTheDesktopCannotOpenSaysSo_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("address");
    QTest::newRow("web address") << "Label3" << tessaly::ui::MakerWebAddressText()
                                 << tessaly::settings::MakerHomePage;
    QTest::newRow("Twitter") << "imgTweet"
                             << "Twitter" << tessaly::settings::MakerTwitterPage;
    QTest::newRow("Facebook") << "imgFacebookLike"
                              << "Facebook" << tessaly::settings::MakerFacebookPage;
  }

  void aLinkTheDesktopCannotOpenSaysSo() {
    QFETCH(QString, link);
    QFETCH(QString, action);
    QFETCH(QString, address);
    AboutDialog aboutDialog(shell, messages, nullptr, programFolder.path());
    aboutDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aboutDialog));
    const QString reason = QStringLiteral("no program to open it was found");
    shell.openingFails = reason;
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(aboutDialog, qPrintable(link)),
                      Qt::LeftButton);
    QCOMPARE(messages.Texts(), QStringList{tessaly::ui::ShellFailedText(action, address, reason)});
    QVERIFY(messages.shown[0].text.contains(address));
    QVERIFY(messages.shown[0].icon == tessaly::ui::MessageIcon::Warning);
    QVERIFY(aboutDialog.isVisible());
  }

  void licenceLinkOpensEulaTxtOnlyWhereItIsAFile() {
    AboutDialog aboutDialog(shell, messages, nullptr, programFolder.path());
    const QString eula = programFolder.filePath("Eula.txt");
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(aboutDialog, "Label4"),
                      Qt::LeftButton);  // none there
    QDir(programFolder.path()).mkdir("Eula.txt");
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(aboutDialog, "Label4"),
                      Qt::LeftButton);  // a folder of that name
    QVERIFY(shell.opened.isEmpty());
    QDir(programFolder.path()).rmdir("Eula.txt");
    QFile file(eula);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(aboutDialog, "Label4"), Qt::LeftButton);
    QCOMPARE(shell.opened, QStringList{eula});
    QFile::remove(eula);
  }

  void aboutShownOverTheMainWindowOnlyOnce() {
    QMainWindow main;
    main.setGeometry(200, 150, 785, 571);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    AboutDialog aboutDialog(shell, messages, &main, programFolder.path());
    int nested = 0;
    QPoint centre;
    QTimer::singleShot(0, &aboutDialog, [&] {
      centre = aboutDialog.frameGeometry().center();
      // A second About while it shows does nothing, and returns at once.
      aboutDialog.ShowModalOver(&main);
      ++nested;
      aboutDialog.close();
    });
    aboutDialog.ShowModalOver(&main);
    QCOMPARE(nested, 1);
    QVERIFY(!aboutDialog.isVisible());
    QVERIFY2((centre - main.frameGeometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(main.frameGeometry().center().x())
                            .arg(main.frameGeometry().center().y())));
  }
};

TESSALY_UI_TEST_MAIN(AboutDialogTest)
#include "about_dialog_test.moc"
