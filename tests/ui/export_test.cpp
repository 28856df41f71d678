// Clear List and Export List through the window: the buttons' states, the save dialog's
// settings, cancelling, the bytes written, and the warning when the export fails.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>

#include "tests/engine/temp_tree.h"
#include "ui/locale_separators.h"
#include "ui/log_file_dialog.h"
#include "ui_test_support.h"

using tessaly::testing::Entries;
using tessaly::testing::ReadWholeFile;
using tessaly::testing::SearchAndWait;
using tessaly::testing::TempTree;
using tessaly::testing::Windows;
using tessaly::ui::Named;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Answers the next modal file dialog with `answer` once it is up; notes whether one came.
class DialogAnswer : public QObject {
 public:
  // Must be created before the button is clicked: the click does not return while the modal dialog
  // is open, and the timer is what still runs inside the dialog's own event loop.
  explicit DialogAnswer(std::function<void(QFileDialog&)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      // While no modal widget is up the cast gives null and the timer simply tries again 10 ms
      // later.
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        // Stopping before the answer is given keeps a tick that arrives during the answer from
        // answering a second time.
        timer_.stop();
        shown = true;
        answer_(*dialog);
      }
    });
    timer_.start();
  }
  bool shown = false;

 private:
  std::function<void(QFileDialog&)> answer_;
  QTimer timer_;
};

// A window whose list holds the matches of a real run over a small tree.
struct FilledWindow {
  // The tree and the window already exist when this body runs, as they are members. Searching the
  // tree's root yields two entries, b.exe first and sub/a.exe second, an order that the tests rely
  // on.
  FilledWindow() {
    tree.File("b.exe");
    tree.File("sub/a.exe");
    Named<QLineEdit>(*windows.form, "edPath")->setText(Q(tree.Root()));
    SearchAndWait(*windows.form);
  }
  // Declared before the window, so the folder is removed only after the window is gone.
  TempTree tree;
  Windows windows;
};

void AcceptWith(QFileDialog& dialog, const QString& path) {
  // Typed into the name field as a user would; the field takes absolute paths as they are.
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // The name field belongs to Qt's own file dialog; a native one has no such child. A failure here
  // leaves only this helper, not the test that called it.
  QVERIFY(name);
  name->setText(path);
  // QFileDialog makes accept() protected, but it is public in QDialog. The call is virtual, so the
  // file dialog's own handling still runs.
  static_cast<QDialog&>(dialog).accept();  // as the Save button does
}

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT
 private slots:
  void theDialogIsSetUpAfreshAndItsNameGetsTheLogExtension() {
    FilledWindow filled;
    auto& form = *filled.windows.form;
    QVERIFY(Named<QPushButton>(form, "btnExport")->isEnabled());
    TempTree out;
    QString title, defaultSuffix, proposed, folder;
    QStringList filters;
    // Starts as the opposite of what is expected, so the check below cannot pass unless the dialog
    // was really examined.
    bool confirmsOverwrite = true;
    DialogAnswer answer([&](QFileDialog& dialog) {
      title = dialog.windowTitle();
      filters = dialog.nameFilters();
      defaultSuffix = dialog.defaultSuffix();
      proposed = QFileInfo(dialog.selectedFiles().value(0)).fileName();
      folder = dialog.directory().absolutePath();
      confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
      AcceptWith(dialog, Q(out.Path("new/folders/Log_01-02-2024_09.05.03")));
    });
    // Returns only after the answer has closed the dialog, so the values collected in it are
    // complete on the next line.
    Named<QPushButton>(form, "btnExport")->click();
    QVERIFY(answer.shown);
    QCOMPARE(title, QStringLiteral("Save file as..."));
    QCOMPARE(filters, QStringList{QStringLiteral("Log File (*.log)")});
    QCOMPARE(defaultSuffix, QStringLiteral("log"));
    QVERIFY(!confirmsOverwrite);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A test machine may have no desktop folder, and the starting folder is compared only where
    // there is one.
    if (QFileInfo(desktop).isDir()) QCOMPARE(folder, QDir(desktop).absolutePath());
    const auto separators = tessaly::ui::SeparatorsOf(QLocale::system());
    // A slash cannot be part of a file name, so a locale with slashes gets hyphens, as in
    // 01-02-2024. The escape matters for a date separator such as the dot, which would otherwise
    // match any character.
    const QString date =
        QRegularExpression::escape(QString(QChar(separators.date == '/' ? '-' : separators.date)));
    QVERIFY2(QRegularExpression("^Log_\\d\\d" + date + "\\d\\d" + date +
                                "\\d{4}_\\d\\d\\.\\d\\d\\.\\d\\d$")
                 .match(proposed)
                 .hasMatch(),
             qPrintable(proposed));
    // The ".03" of the time is no extension: ".log" is added.
    const std::string expected =
        filled.tree.Path("b.exe") + "\r\n" + filled.tree.Path("sub/a.exe") + "\r\n";
    // The folders new/folders did not exist before, so the export has to create them. Each entry
    // is a full path ended by a carriage return and a line feed, the last one included.
    QCOMPARE(ReadWholeFile(out.Path("new/folders/Log_01-02-2024_09.05.03.log")), expected);
    QVERIFY(filled.windows.messages.shown.empty());

    // A second export to the same file appends the whole list again.
    DialogAnswer again([&](QFileDialog& dialog) {
      AcceptWith(dialog, Q(out.Path("new/folders/Log_01-02-2024_09.05.03.log")));
    });
    Named<QPushButton>(form, "btnExport")->click();
    QVERIFY(again.shown);
    // The same list written twice shows that an existing file is extended, which is why the dialog
    // does not ask about overwriting.
    QCOMPARE(ReadWholeFile(out.Path("new/folders/Log_01-02-2024_09.05.03.log")),
             expected + expected);
  }

  void cancellingWritesNothingAndSaysNothing() {
    FilledWindow filled;
    TempTree out;
    DialogAnswer answer([](QFileDialog& dialog) { dialog.reject(); });
    Named<QPushButton>(*filled.windows.form, "btnExport")->click();
    QVERIFY(answer.shown);
    QVERIFY(QDir(Q(out.Root())).isEmpty());
    QVERIFY(filled.windows.messages.shown.empty());
  }

  void aFailedExportShowsAWarning() {
    FilledWindow filled;
    TempTree out;
    out.File("plain-file", "x");  // a file where the log's folder would have to be
    DialogAnswer answer([&](QFileDialog& dialog) {
      AcceptWith(dialog, Q(out.Path("plain-file/inside/list.log")));
    });
    Named<QPushButton>(*filled.windows.form, "btnExport")->click();
    QVERIFY(answer.shown);
    QCOMPARE(filled.windows.messages.shown.size(), std::size_t{1});
    // The fixed sentence first, then the file and the system's reason.
    const QString text = filled.windows.messages.shown[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Failed to export the list.\n")), qPrintable(text));
    QVERIFY2(text.contains(Q(out.Path("plain-file/inside/list.log"))), qPrintable(text));
    // A path that leads through a plain file as if it were a folder fails with ENOTDIR, and the
    // system's words for it must appear in the warning.
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))), qPrintable(text));
    QVERIFY(filled.windows.messages.shown[0].icon == tessaly::ui::MessageIcon::Warning);
    // A failed export must not cost the user the list: both entries are still there.
    QCOMPARE(Entries(*filled.windows.form).size(), std::size_t{2});
  }

  void clearListDisablesExportOnlyAndAnEmptyListShowsNoDialog() {
    FilledWindow filled;
    auto& form = *filled.windows.form;
    Named<QPushButton>(form, "btnClearList")->click();
    QVERIFY(Entries(form).empty());
    QVERIFY(!Named<QPushButton>(form, "btnExport")->isEnabled());
    QVERIFY(Named<QPushButton>(form, "btnClearList")->isEnabled());
    // Clearing a list that is already empty is allowed and leaves the button enabled.
    Named<QPushButton>(form, "btnClearList")->click();
    QVERIFY(Named<QPushButton>(form, "btnClearList")->isEnabled());

    DialogAnswer answer([](QFileDialog& dialog) { dialog.reject(); });
    // Even when pressed with the list empty, Export offers no dialog.
    Named<QPushButton>(form, "btnExport")->setEnabled(true);
    Named<QPushButton>(form, "btnExport")->click();
    // Leaves the 10 ms timer several chances to find a dialog, had one been opened after the
    // click.
    QTest::qWait(50);
    QVERIFY(!answer.shown);
  }

  void removingTheLastEntryLeavesTheButtonsAsTheyWere() {
    FilledWindow filled;
    auto& form = *filled.windows.form;
    Named<tessaly::ui::ResultListView>(form, "Lv")->setCurrentIndex(form.ResultList().index(1, 0));
    QCOMPARE(form.SelectedEntry().value_or(""), filled.tree.Path("sub/a.exe"));
    // Removed from the end, so the row number 0 still means the same entry after the first
    // removal.
    form.RemoveEntry(1);
    form.RemoveEntry(0);
    QVERIFY(Entries(form).empty());
    // Unlike Clear List, removing single entries does not touch the buttons, so Export stays
    // enabled over an empty list.
    QVERIFY(Named<QPushButton>(form, "btnExport")->isEnabled());
    QVERIFY(Named<QPushButton>(form, "btnClearList")->isEnabled());
  }

  void theLocaleGivesTheNameItsSeparators_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<char>("date");
    QTest::addColumn<char>("time");
    QTest::newRow("C") << "C" << '/' << ':';
    QTest::newRow("en_US") << "en_US" << '/' << ':';
    QTest::newRow("de_DE") << "de_DE" << '.' << ':';
    QTest::newRow("nl_NL") << "nl_NL" << '-' << ':';
  }

  // The locale is named explicitly, so the result does not depend on the system's settings. The
  // slash is returned unchanged here; it becomes a hyphen only when the file name is built.
  void theLocaleGivesTheNameItsSeparators() {
    QFETCH(QString, locale);
    QFETCH(char, date);
    QFETCH(char, time);
    const auto separators = tessaly::ui::SeparatorsOf(QLocale(locale));
    QCOMPARE(separators.date, date);
    QCOMPARE(separators.time, time);
  }

  void aNameWithoutARealExtensionGetsLog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("used");
    QTest::newRow("timestamp") << "/d/Log_01-02-2024_09.05.03"
                               << "/d/Log_01-02-2024_09.05.03.log";
    QTest::newRow("no dot") << "/d/list"
                            << "/d/list.log";
    QTest::newRow("log kept") << "/d/list.log"
                              << "/d/list.log";
    // Any real extension the user typed is respected, so .txt is not followed by .log.
    QTest::newRow("other kept") << "/d/list.txt"
                                << "/d/list.txt";
  }

  void aNameWithoutARealExtensionGetsLog() {
    QFETCH(QString, typed);
    QFETCH(QString, used);
    QCOMPARE(tessaly::ui::WithLogSuffix(typed), used);
  }
};

// Hands the test out as a plain QObject, so the code that runs it needs no definition of the
// class. The caller owns the object.
std::unique_ptr<QObject> NewExportTest() { return std::make_unique<ExportTest>(); }

#include "export_test.moc"
