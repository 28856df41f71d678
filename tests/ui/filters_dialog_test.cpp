// The filters dialog: defaults, how the number field is read, corrected, stepped and typed
// into, its Tab order, and closing only from the title bar with every setting kept.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ui/message_texts.h"
#include "ui_test_support.h"

using tessaly::ui::FiltersDialog;
using tessaly::ui::Named;

namespace {

// Every reading below is handed this moment as its now, so a bound given as a duration comes out
// as an exact second: "1h" is 1772375415 - 3600 = 1772371815, whenever the test runs.
constexpr tessaly::FileTime kNow{1772375415, 0};  // 2026-03-01T14:30:15Z

// Shows the dialog without its modal loop, active, so focus moves as it does for a user.
bool ShowActive(FiltersDialog& dialog) {
  // Tab moves and focus checks need an active window. Activation is only requested here, so the
  // wait decides; it returns false when it times out, which is why callers wrap the call in
  // QVERIFY.
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  return QTest::qWaitForWindowActive(&dialog);
}

}  // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot named like it without that ending. Each test builds its own dialog, once per row,
// so no setting carries over; the last one uses the dialog belonging to the main window instead.
// Controls are looked up by object name, so renaming one in the dialog breaks the tests that name
// it.
class FiltersDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithTheDefaults() {
    FiltersDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Filters"));
    QCOMPARE(dialog.size(), QSize(546, 352));
    const tessaly::ScanFilters filters = dialog.CurrentFilters();
    QVERIFY(filters.recursive);
    QVERIFY(!filters.skipHidden);
    QVERIFY(!filters.skipSystem);
    QVERIFY(filters.skipBySize);
    // The limit is on from the start, so a search nobody has configured already leaves out files
    // by size, at 25 MB.
    QCOMPARE(filters.maxSizeMB, 25);
    QCOMPARE(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text(), QStringLiteral("25"));
    // At (48, 136), 22 high, and at least the layout's 49 wide: wider where the largest limit
    // would not show whole in 49 pixels (the screen fit test checks that it does).
    const QRect field = Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->geometry();
    QCOMPARE(field.topLeft(), QPoint(48, 136));
    QCOMPARE(field.height(), 22);
    QVERIFY(field.width() >= 49);
    // QRect::right() is the last pixel inside the field, so the 1 steps past it and 11 is the gap.
    // At the minimum width of 49 the field ends at pixel 96 and the label starts at 108; a wider
    // field pushes the label along.
    QCOMPARE(Named<QLabel>(dialog, "Label1")->pos(), QPoint(field.right() + 1 + 11, 139));
    QCOMPARE(Named<QCheckBox>(dialog, "cbSkipByFileSize")->text(),
             QStringLiteral("Skip files bigger than N MBs in size"));
    QCOMPARE(Named<QLabel>(dialog, "Label1")->text(), QStringLiteral("MB(s)"));
  }

  // The second group lies below every control of the first, and narrows nothing at first.
  void theSecondGroupStartsEmptyBelowTheFirst() {
    FiltersDialog dialog;
    const QRect group = Named<QGroupBox>(dialog, "grpNarrow")->geometry();
    for (const char* name : {"cbRecursive", "cbSkipHidden", "cbSkipSystem", "cbSkipByFileSize"}) {
      // Geometry is relative to the parent widget, so these comparisons hold only while the boxes,
      // the field and the group are all direct children of the dialog. bottom() is the last pixel
      // row inside a control, so a control may touch the group but not share a row with it.
      QVERIFY2(Named<QWidget>(dialog, name)->geometry().bottom() < group.top(), name);
    }
    QVERIFY(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->geometry().bottom() <
            group.top());
    QVERIFY(dialog.rect().contains(group));
    QCOMPARE(Named<QComboBox>(dialog, "cbTimeField")->currentText(), QStringLiteral("Modified"));
    QCOMPARE(Named<QSpinBox>(dialog, "spLevelsDown")->text(), QStringLiteral("any"));
    // An empty error means that every field could be read. Active() being false then says that the
    // untouched group would leave nothing out.
    const tessaly::EntryFiltersReading reading = dialog.ReadEntryFilters(kNow);
    QCOMPARE(QString::fromStdString(reading.error), QString());
    QVERIFY(!reading.filters.Active());
  }

  void theTimeFieldChoosesWhichTimeTheWindowLooksAt_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    // The rows fix the order of the entries in the combo box. Inserting or moving an entry there
    // changes which time an index selects, and this table has to follow.
    QTest::newRow("modified") << 0 << "modified";
    QTest::newRow("changed") << 1 << "changed";
    QTest::newRow("born") << 2 << "born";
    QTest::newRow("accessed") << 3 << "accessed";
  }
  void theTimeFieldChoosesWhichTimeTheWindowLooksAt() {
    QFETCH(int, index);
    QFETCH(QString, field);
    FiltersDialog dialog;
    Named<QComboBox>(dialog, "cbTimeField")->setCurrentIndex(index);
    const tessaly::FileTimeField chosen = dialog.ReadEntryFilters(kNow).filters.time.field;
    QCOMPARE(QString::fromLatin1(tessaly::FileTimeFieldName(chosen)), field);
  }

  // The bounds take what --changed-within and --changed-before take; a text that cannot be
  // read is named in the message, with the forms the field takes.
  void theTimeBoundsAreReadAsTheCommandLineReadsThem_data() {
    // A row gives the two texts, then either the expected bounds or the start of the message. In a
    // refused row the two -1 values are placeholders, since the test returns before it compares
    // them.
    QTest::addColumn<QString>("later");
    QTest::addColumn<QString>("notLater");
    QTest::addColumn<qint64>("after");     // -1: none
    QTest::addColumn<qint64>("notAfter");  // -1: none
    QTest::addColumn<QString>("refused");  // the message's start, or empty
    QTest::newRow("duration") << "3d"
                              << "" << qint64(kNow.seconds - 3 * 86400) << qint64(-1) << "";
    QTest::newRow("spaces around") << " 12h "
                                   << "" << qint64(kNow.seconds - 12 * 3600) << qint64(-1) << "";
    // Noon UTC lies 2 h 30 min 15 s before kNow: 1772375415 - 9015 = 1772366400. The zone in the
    // text keeps the result independent of the machine's own time zone.
    QTest::newRow("date with a zone")
        << ""
        << "2026-03-01T12:00Z" << qint64(-1) << qint64(1772366400) << "";
    // The two bounds may be of different kinds. Here they leave a window from 1772366400, itself
    // excluded, up to and including 1772371815.
    QTest::newRow("both") << "2026-03-01T12:00Z"
                          << "1h" << qint64(1772366400) << qint64(kNow.seconds - 3600) << "";
    QTest::newRow("unreadable")
        << "last week"
        << "" << qint64(-1) << qint64(-1)
        << "The field \"Later than\" takes a duration back from now (30s, 30min, 12h, 3d, 2w,";
    QTest::newRow("negative") << ""
                              << "-2d" << qint64(-1) << qint64(-1)
                              << "The field \"At or before\" takes";
    // Each text can be read alone, but together they are refused: later than one hour ago means
    // after 1772371815, while at or before two hours ago ends at 1772368215, so no time satisfies
    // both.
    QTest::newRow("no time between")
        << "1h"
        << "2h" << qint64(-1) << qint64(-1) << "No time is later than '1h' and at or before '2h'";
  }
  void theTimeBoundsAreReadAsTheCommandLineReadsThem() {
    QFETCH(QString, later);
    QFETCH(QString, notLater);
    QFETCH(qint64, after);
    QFETCH(qint64, notAfter);
    QFETCH(QString, refused);
    FiltersDialog dialog;
    Named<QLineEdit>(dialog, "edLaterThan")->setText(later);
    Named<QLineEdit>(dialog, "edAtOrBefore")->setText(notLater);
    const tessaly::EntryFiltersReading reading = dialog.ReadEntryFilters(kNow);
    const QString error = QString::fromStdString(reading.error);
    // Only the start of the message is compared, so the rows need not repeat the full list of
    // accepted forms.
    if (!refused.isEmpty()) {
      QVERIFY2(error.startsWith(refused), qPrintable(error));
      return;
    }
    QCOMPARE(error, QString());
    const tessaly::TimeWindow& window = reading.filters.time;
    // An absent bound is turned into -1 so that a bound that was set by mistake fails the
    // comparison as well as a wrong one.
    QCOMPARE(window.after ? window.after->seconds : -1, after);
    QCOMPARE(window.notAfter ? window.notAfter->seconds : -1, notAfter);
  }

  void leaveOutTakesPatternsSeparatedBySemicolons() {
    FiltersDialog dialog;
    auto* field = Named<QLineEdit>(dialog, "edLeaveOut");
    // The text holds an empty part in ";;", another after the last semicolon, and spaces around
    // patterns. Three patterns must remain, trimmed and in the order typed; an empty part is
    // dropped rather than refused.
    field->setText(QStringLiteral("node_modules; *.bak;;home/*/.cache ;"));
    tessaly::EntryFiltersReading reading = dialog.ReadEntryFilters(kNow);
    QCOMPARE(QString::fromStdString(reading.error), QString());
    QCOMPARE(reading.filters.exclusions.Patterns(),
             (std::vector<std::string>{"node_modules", "*.bak", "home/*/.cache"}));
    // A pattern without a slash also reaches into folders: "*.bak" leaves out docs/old.bak.
    QVERIFY(reading.filters.exclusions.Excludes("old.bak", "docs/old.bak", false));
    // One unreadable pattern refuses the whole field, even after a good one, and the message
    // quotes just the bad pattern without the space before it.
    field->setText(QStringLiteral("*.bak; [x"));
    reading = dialog.ReadEntryFilters(kNow);
    QVERIFY2(QString::fromStdString(reading.error)
                 .startsWith(QStringLiteral("The field \"Leave out\" takes a wildcard pattern")),
             reading.error.c_str());
    QVERIFY(QString::fromStdString(reading.error)
                .endsWith(QStringLiteral("not '[x': '[x' is an invalid mask at (3)")));
  }

  void atLeastTakesASizeWithItsUnit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");  // -1: refused
    QTest::newRow("empty") << "" << qint64(0);
    // The units count in steps of 1024: 10k is 10 * 1024 = 10240 bytes, and 5M is 5 * 1048576. A
    // number without a unit is taken as bytes.
    QTest::newRow("kilo") << "10k" << qint64(10240);
    QTest::newRow("mega") << "5M" << qint64(5 * 1048576);
    QTest::newRow("bytes") << "100" << qint64(100);
    QTest::newRow("unknown unit") << "10q" << qint64(-1);
    QTest::newRow("fraction") << "1.5G" << qint64(-1);
  }
  void atLeastTakesASizeWithItsUnit() {
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    FiltersDialog dialog;
    Named<QLineEdit>(dialog, "edAtLeast")->setText(text);
    const tessaly::EntryFiltersReading reading = dialog.ReadEntryFilters(kNow);
    if (bytes < 0) {
      // The whole message is compared, built from the same constant that lists the accepted forms,
      // so a change to that wording needs no change here.
      QCOMPARE(QString::fromStdString(reading.error),
               QStringLiteral("The field \"At least\" takes ") + tessaly::kSizeTextForms +
                   QStringLiteral(", not '") + text + QStringLiteral("'"));
    } else {
      QCOMPARE(QString::fromStdString(reading.error), QString());
      // value_or(0) lets the empty row pass whether the reading leaves the limit unset or sets it
      // to 0.
      QCOMPARE(qint64(reading.filters.size.atLeast.value_or(0)), bytes);
      // A lower limit must not bring an upper one with it; the checks above would not notice that.
      QVERIFY(!reading.filters.size.atMost);
    }
  }

  void levelsDownAtMostIsAnyOrANumber() {
    FiltersDialog dialog;
    auto* levels = Named<QSpinBox>(dialog, "spLevelsDown");
    // The field's "any" is read as a limit of 0, so 0 means no limit here and not zero levels.
    QCOMPARE(dialog.ReadEntryFilters(kNow).filters.depth.atMost, 0);
    levels->setValue(3);
    QCOMPARE(dialog.ReadEntryFilters(kNow).filters.depth.atMost, 3);
    // With a limit of 3, level 2 may still be entered and level 3 may not: the value passed to
    // Enters has to be below the limit.
    QVERIFY(dialog.ReadEntryFilters(kNow).filters.depth.Enters(2));
    QVERIFY(!dialog.ReadEntryFilters(kNow).filters.depth.Enters(3));
    // Three steps lead from 3 over 2 and 1 to 0, where the field shows "any" again and the depth
    // filter is off.
    levels->stepDown();
    levels->stepDown();
    levels->stepDown();
    QCOMPARE(levels->text(), QStringLiteral("any"));
    QCOMPARE(QString::fromStdString(dialog.ReadEntryFilters(kNow).error), QString());
    QVERIFY(!dialog.ReadEntryFilters(kNow).filters.depth.Active());
  }

  // Text that is no number reads as 1, while a number outside the field's bounds is passed on as
  // it stands. Reading does not correct anything; that happens when the field is left or the
  // dialog closes.
  void theFieldIsReadByTheNumberRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "25" << 25;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("leading spaces") << "   7" << 7;
    // Spaces are accepted before the number but not after it, so "7 " falls back to 1.
    QTest::newRow("trailing space") << "7 " << 1;
    QTest::newRow("dollar hex") << "$1A" << 26;
    QTest::newRow("0x hex") << "0x1A" << 26;
    // Hexadecimal digits fill all 32 bits of a signed number, so $FFFFFFFF is -1 and not
    // 4294967295.
    QTest::newRow("all bits") << "$FFFFFFFF" << -1;
    QTest::newRow("zero read unchanged") << "0" << 0;
    QTest::newRow("negative read unchanged") << "-5" << -5;
    QTest::newRow("above the maximum read unchanged") << "20000000" << 20000000;
    // 2147483648 is one more than the largest signed 32-bit number. It counts as unreadable and
    // gives 1, rather than wrapping to a negative value.
    QTest::newRow("beyond 32 bits") << "2147483648" << 1;
    QTest::newRow("letters") << "abc" << 1;
    QTest::newRow("decimal separator") << "1.5" << 1;
    QTest::newRow("lone sign") << "-" << 1;
  }

  void theFieldIsReadByTheNumberRules() {
    QFETCH(QString, text);
    QFETCH(int, value);
    FiltersDialog dialog;
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->setText(text);
    QCOMPARE(dialog.CurrentFilters().maxSizeMB, value);
  }

  // A number out of range moves to the nearer bound, 1 or 10000000. Anything else keeps its text:
  // "$1A" is not rewritten as 26, and "abc" stays even though it reads as 1.
  void leavingTheFieldCorrectsANumberOutOfRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("zero") << "0"
                          << "1";
    QTest::newRow("negative") << "-5"
                              << "1";
    QTest::newRow("too big") << "20000000"
                             << "10000000";
    QTest::newRow("hex in range stays") << "$1A"
                                        << "$1A";
    QTest::newRow("in range stays") << "500"
                                    << "500";
    QTest::newRow("not a number stays") << "abc"
                                        << "abc";
    QTest::newRow("empty stays") << ""
                                 << "";
  }

  void leavingTheFieldCorrectsANumberOutOfRange() {
    QFETCH(QString, text);
    QFETCH(QString, corrected);
    FiltersDialog dialog;
    QVERIFY(ShowActive(dialog));
    // The focus has to be in the field before the text is set, because the correction is made when
    // the focus leaves, which the Tab below brings about.
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit()->setFocus();
    QVERIFY(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit()->hasFocus());
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->setText(text);
    QTest::keyClick(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit(), Qt::Key_Tab);
    QVERIFY(Named<QCheckBox>(dialog, "cbSkipHidden")->hasFocus());
    QCOMPARE(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text(), corrected);
  }

  // However the dialog closes, even with the focus still in the field, a size the search
  // cannot use goes back to the last one it could, and the user is told; a usable one stays.
  void closingSetsAnUnusableSizeBackAndSaysSo_data() {
    // Closing differs from leaving the field with Tab: Tab turns a negative number into the lower
    // bound 1, whereas closing restores the earlier 40. Rows where both columns are equal are the
    // usable ones, and the test tells them apart by that.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("negative") << "-7"
                              << "40";
    QTest::newRow("zero") << "0"
                          << "40";
    QTest::newRow("too large") << "20000000"
                               << "40";
    QTest::newRow("empty") << ""
                           << "40";
    QTest::newRow("not a number") << "abc"
                                  << "40";
    QTest::newRow("usable") << "30"
                            << "30";
    QTest::newRow("hexadecimal") << "$1A"
                                 << "$1A";
  }
  void closingSetsAnUnusableSizeBackAndSaysSo() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // Declared before the dialog, which holds a pointer to it, so that it is destroyed after the
    // dialog. Its Show returns at once, so a warning during close() does not block the test.
    tessaly::testing::FakeMessages messages;
    FiltersDialog dialog(&messages);
    QVERIFY(ShowActive(dialog));
    auto* field = Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1");
    field->Edit()->setFocus();
    // Makes 40 the last usable size before the row's text replaces it; the expected 40 in the rows
    // depends on this step.
    field->setText(QStringLiteral("40"));
    field->setText(typed);
    dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(field->text(), kept);
    if (kept == typed) {
      QVERIFY(messages.shown.empty());
    } else {
      // Comparing the whole list also proves that exactly one box was shown. If it fails, QCOMPARE
      // leaves the test, so shown[0] below is reached only when there is an entry.
      QCOMPARE(messages.Texts(), QStringList{tessaly::ui::SizeLimitSetBackText(typed, kept)});
      QCOMPARE(messages.shown[0].icon, tessaly::ui::MessageIcon::Warning);
      QCOMPARE(dialog.CurrentFilters().maxSizeMB, 40);
    }
  }

  // A step first reads the text by the number rules, then adds or subtracts 1, then clamps to
  // 1..10000000. "abc" reads as 1 and steps up to 2; "$1A" becomes 27 in decimal; -5 stepped down
  // is -6, which clamps to 1; 20000000 stepped up comes back to 10000000.
  void steppingClampsToTheBounds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stepped");
    QTest::newRow("up") << "25" << int(Qt::Key_Up) << "26";
    QTest::newRow("down") << "25" << int(Qt::Key_Down) << "24";
    QTest::newRow("up at the maximum") << "10000000" << int(Qt::Key_Up) << "10000000";
    QTest::newRow("down at the minimum") << "1" << int(Qt::Key_Down) << "1";
    QTest::newRow("up from letters") << "abc" << int(Qt::Key_Up) << "2";
    QTest::newRow("up from hex") << "$1A" << int(Qt::Key_Up) << "27";
    QTest::newRow("down from far below") << "-5" << int(Qt::Key_Down) << "1";
    QTest::newRow("up from far above") << "20000000" << int(Qt::Key_Up) << "10000000";
  }

  void steppingClampsToTheBounds() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, stepped);
    FiltersDialog dialog;
    // By key in the field...
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->setText(text);
    QTest::keyClick(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit(), Qt::Key(key));
    QCOMPARE(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text(), stepped);
    // ...and by the arrow button.
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->setText(text);
    // The text was set afresh after the key press, so the button starts from the same value and
    // must give the same result as the key.
    QToolButton* arrow = key == Qt::Key_Up
                             ? Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->UpButton()
                             : Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->DownButton();
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text(), stepped);
  }

  void holdingAnArrowRepeatsAfter400MsThenEvery100Ms() {
    FiltersDialog dialog;
    QVERIFY(ShowActive(dialog));
    QToolButton* up = Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->UpButton();
    QVERIFY(up->autoRepeat());
    QCOMPARE(up->autoRepeatDelay(), 400);
    QCOMPARE(up->autoRepeatInterval(), 100);
    QTest::mousePress(up, Qt::LeftButton);
    QVERIFY(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")
                ->Edit()
                ->hasFocus());  // pressing an arrow focuses the field
    // The value starts at 25; repetitions at about 400, 500, 600 and 700 ms add four, and the
    // click itself adds one, which makes 30. The accepted range of 28 to 31 leaves room for late
    // or early timers, so changing the wait means changing the range.
    QTest::qWait(750);          // about one repetition at 400 ms and three more by 700 ms
    QTest::mouseRelease(up, Qt::LeftButton);
    const int value = Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text().toInt();
    QVERIFY2(value >= 28 && value <= 31,
             qPrintable(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text()));
  }

  // By keyboard the field takes digits, signs and Backspace. "$" and letters are refused although
  // "$1A" is a readable value, so a hexadecimal size has to arrive by another way than typing,
  // such as pasting.
  void refusedKeysBeepAndChangeNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("refused");
    QTest::newRow("digit") << int(Qt::Key_7) << "7"
                           << "257" << false;
    QTest::newRow("plus") << int(Qt::Key_Plus) << "+"
                          << "25+" << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-"
                           << "25-" << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b"
                               << "2" << false;
    QTest::newRow("letter") << int(Qt::Key_A) << "a"
                            << "25" << true;
    QTest::newRow("space") << int(Qt::Key_Space) << " "
                           << "25" << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r"
                           << "25" << true;
    QTest::newRow("dollar") << int(Qt::Key_Dollar) << "$"
                            << "25" << true;
  }

  void refusedKeysBeepAndChangeNothing() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(bool, refused);
    FiltersDialog dialog;
    QVERIFY(ShowActive(dialog));
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit()->setFocus();
    // Puts the cursor after "25" with nothing selected. The expected texts rely on it: 7 gives
    // "257" and Backspace leaves "2"; with a selection, the key would replace the text instead.
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit()->end(false);
    // The beep is observed through the signal for a refused key, so nothing has to be heard;
    // exactly one is expected for a refused key and none for an accepted one.
    QSignalSpy beeps(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1"),
                     &tessaly::ui::SizeSpinEdit::keyRefused);
    // The event is built by hand so that it carries exactly the row's text, "\b" and "\r"
    // included. sendEvent delivers it before returning, so the field can be checked at once.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit(), &press);
    QCOMPARE(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text(), after);
    QCOMPARE(beeps.count(), refused ? 1 : 0);
    QVERIFY(dialog.isVisible());  // Enter does not close the dialog
  }

  void pastedTextIsNotFiltered() {
    FiltersDialog dialog;
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->setText(QString());
    // insert() changes the text without any key event, as pasting does, so the key filter does not
    // see it. Such text is dealt with later: it reads as 1, and closing the dialog sets it back.
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit()->insert(QStringLiteral("abc"));
    QCOMPARE(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text(), QStringLiteral("abc"));
  }

  void tabFollowsTheDialogsOwnOrder() {
    FiltersDialog dialog;
    QVERIFY(ShowActive(dialog));
    QVERIFY(Named<QCheckBox>(dialog, "cbRecursive")->hasFocus());
    // The list starts after cbRecursive, which has the focus at first, and ends with it, so the
    // test also proves that the order closes into a circle. For the size, the stop is the inner
    // edit and not the widget around it.
    const QWidget* expected[] = {Named<QCheckBox>(dialog, "cbSkipByFileSize"),
                                 Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->Edit(),
                                 Named<QCheckBox>(dialog, "cbSkipHidden"),
                                 Named<QCheckBox>(dialog, "cbSkipSystem"),
                                 Named<QComboBox>(dialog, "cbTimeField"),
                                 Named<QLineEdit>(dialog, "edLaterThan"),
                                 Named<QLineEdit>(dialog, "edAtOrBefore"),
                                 Named<QLineEdit>(dialog, "edLeaveOut"),
                                 Named<QLineEdit>(dialog, "edAtLeast"),
                                 Named<QSpinBox>(dialog, "spLevelsDown"),
                                 Named<QCheckBox>(dialog, "cbRecursive")};
    for (const QWidget* next : expected) {
      // Tab goes to whichever widget has the focus now, so the first wrong stop ends the test with
      // that widget in the failure.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void onlyTheTitleBarClosesItAndEverySettingIsKept() {
    FiltersDialog dialog;
    QVERIFY(ShowActive(dialog));
    // A plain QDialog closes on Escape, and Enter can press a default button. Neither may hide
    // this one.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(Named<QCheckBox>(dialog, "cbSkipHidden"), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // The focus set here is also what the last check relies on: the box must have it again when
    // the dialog is reopened. The calls below change settings without moving the focus.
    Named<QCheckBox>(dialog, "cbSkipHidden")->setFocus();
    QTest::keyClick(Named<QCheckBox>(dialog, "cbSkipHidden"),
                    Qt::Key_Space);  // a check box toggles on Space
    Named<QCheckBox>(dialog, "cbRecursive")->setChecked(false);
    Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->setText(QStringLiteral("$2A"));
    dialog.close();
    QVERIFY(!dialog.isVisible());

    // The same object is shown again, so what is checked is that closing neither destroys nor
    // resets the controls. "$2A" lies in range and keeps its spelling, while it reads as 2 * 16 +
    // 10 = 42.
    QVERIFY(ShowActive(dialog));
    QVERIFY(Named<QCheckBox>(dialog, "cbSkipHidden")->isChecked());
    QVERIFY(!Named<QCheckBox>(dialog, "cbRecursive")->isChecked());
    QCOMPARE(Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1")->text(), QStringLiteral("$2A"));
    QCOMPARE(dialog.CurrentFilters().maxSizeMB, 42);
    QVERIFY(Named<QCheckBox>(dialog, "cbSkipHidden")
                ->hasFocus());  // where the focus was when it closed
  }

  void filtersOpensModallyCentredOverTheMainWindow() {
    tessaly::testing::Windows windows;
    auto& form = *windows.form;
    // Moves the main window away from the corner, so that a dialog centred on its size alone,
    // without its position, would be caught.
    form.move(100, 80);
    QPoint shownAt;
    QSize shownFrame;
    bool modal = false;
    // The timer must be started before the click, because the click does not return until the
    // modal dialog closes. From inside that loop the callback notes the position, frame size and
    // modality, and then closes the dialog; without that close the test would hang.
    QTimer::singleShot(100, &windows.filters, [&] {
      shownAt = windows.filters.pos();
      shownFrame = windows.filters.frameGeometry().size();
      modal = QApplication::activeModalWidget() == &windows.filters;
      windows.filters.close();
    });
    Named<QPushButton>(form, "btnFilters")->click();
    QVERIFY(modal);
    // For a top-level window pos() includes the frame, so it has to be compared with frame sizes
    // and not with size(). If the main frame starts at 100 and is 700 wide and the dialog's is
    // 546, the dialog belongs at 100 + 154 / 2 = 177.
    const QRect frame = form.frameGeometry();
    // Centred by the frames, title bars and borders included.
    QCOMPARE(shownAt, QPoint(frame.left() + (frame.width() - shownFrame.width()) / 2,
                             frame.top() + (frame.height() - shownFrame.height()) / 2));
  }
};

// Hands the test out as a plain QObject, so the class can stay private to this source. The caller
// owns the object. Because the Q_OBJECT class is defined here and not in a header, its generated
// .moc has to be included after the definition.
std::unique_ptr<QObject> NewFiltersDialogTest() { return std::make_unique<FiltersDialogTest>(); }

#include "filters_dialog_test.moc"
