// The filters dialog: defaults, how the number field is read, corrected, stepped and typed
// into, its Tab order, and closing only from the title bar with every setting kept.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ui_test_support.h"

using tessaly::ui::TFrmFilters;

namespace {

// Shows the dialog without its modal loop, active, so focus moves as it does for a user.
bool ShowActive(TFrmFilters& dialog) {
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  return QTest::qWaitForWindowActive(&dialog);
}

}  // namespace

class FiltersDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithTheDefaults() {
    TFrmFilters dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Filters"));
    QCOMPARE(dialog.size(), QSize(546, 266));
    const tessaly::ScanFilters filters = dialog.CurrentFilters();
    QVERIFY(filters.Recursive);
    QVERIFY(!filters.SkipHidden);
    QVERIFY(!filters.SkipSystem);
    QVERIFY(filters.SkipBySize);
    QCOMPARE(filters.MaxSizeMB, 25);
    QCOMPARE(dialog.SpinEdit1->text(), QStringLiteral("25"));
    QCOMPARE(dialog.SpinEdit1->geometry(), QRect(48, 136, 49, 22));
    QCOMPARE(dialog.cbSkipByFileSize->text(),
             QStringLiteral("Skip files bigger than N MBs in size"));
    QCOMPARE(dialog.Label1->text(), QStringLiteral("MB(s)"));
  }

  void theFieldIsReadByTheNumberRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "25" << 25;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("leading spaces") << "   7" << 7;
    QTest::newRow("trailing space") << "7 " << 1;
    QTest::newRow("dollar hex") << "$1A" << 26;
    QTest::newRow("0x hex") << "0x1A" << 26;
    QTest::newRow("all bits") << "$FFFFFFFF" << -1;
    QTest::newRow("zero read unchanged") << "0" << 0;
    QTest::newRow("negative read unchanged") << "-5" << -5;
    QTest::newRow("above the maximum read unchanged") << "20000000" << 20000000;
    QTest::newRow("beyond 32 bits") << "2147483648" << 1;
    QTest::newRow("letters") << "abc" << 1;
    QTest::newRow("decimal separator") << "1.5" << 1;
    QTest::newRow("lone sign") << "-" << 1;
  }

  void theFieldIsReadByTheNumberRules() {
    QFETCH(QString, text);
    QFETCH(int, value);
    TFrmFilters dialog;
    dialog.SpinEdit1->setText(text);
    QCOMPARE(dialog.CurrentFilters().MaxSizeMB, value);
  }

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
    TFrmFilters dialog;
    QVERIFY(ShowActive(dialog));
    dialog.SpinEdit1->Edit()->setFocus();
    QVERIFY(dialog.SpinEdit1->Edit()->hasFocus());
    dialog.SpinEdit1->setText(text);
    QTest::keyClick(dialog.SpinEdit1->Edit(), Qt::Key_Tab);
    QVERIFY(dialog.cbSkipHidden->hasFocus());
    QCOMPARE(dialog.SpinEdit1->text(), corrected);
  }

  void closingWithTheFocusInTheFieldCorrectsNothing() {
    TFrmFilters dialog;
    QVERIFY(ShowActive(dialog));
    dialog.SpinEdit1->Edit()->setFocus();
    dialog.SpinEdit1->setText(QStringLiteral("0"));
    dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.SpinEdit1->text(), QStringLiteral("0"));
    QCOMPARE(dialog.CurrentFilters().MaxSizeMB, 0);
  }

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
    TFrmFilters dialog;
    // By key in the field...
    dialog.SpinEdit1->setText(text);
    QTest::keyClick(dialog.SpinEdit1->Edit(), Qt::Key(key));
    QCOMPARE(dialog.SpinEdit1->text(), stepped);
    // ...and by the arrow button.
    dialog.SpinEdit1->setText(text);
    QToolButton* arrow =
        key == Qt::Key_Up ? dialog.SpinEdit1->UpButton() : dialog.SpinEdit1->DownButton();
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(dialog.SpinEdit1->text(), stepped);
  }

  void holdingAnArrowRepeatsAfter400MsThenEvery100Ms() {
    TFrmFilters dialog;
    QVERIFY(ShowActive(dialog));
    QToolButton* up = dialog.SpinEdit1->UpButton();
    QVERIFY(up->autoRepeat());
    QCOMPARE(up->autoRepeatDelay(), 400);
    QCOMPARE(up->autoRepeatInterval(), 100);
    QTest::mousePress(up, Qt::LeftButton);
    QVERIFY(dialog.SpinEdit1->Edit()->hasFocus());  // pressing an arrow focuses the field
    QTest::qWait(750);  // about one repetition at 400 ms and three more by 700 ms
    QTest::mouseRelease(up, Qt::LeftButton);
    const int value = dialog.SpinEdit1->text().toInt();
    QVERIFY2(value >= 28 && value <= 31, qPrintable(dialog.SpinEdit1->text()));
  }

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
    TFrmFilters dialog;
    QVERIFY(ShowActive(dialog));
    dialog.SpinEdit1->Edit()->setFocus();
    dialog.SpinEdit1->Edit()->end(false);
    QSignalSpy beeps(dialog.SpinEdit1, &tessaly::ui::SizeSpinEdit::keyRefused);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(dialog.SpinEdit1->Edit(), &press);
    QCOMPARE(dialog.SpinEdit1->text(), after);
    QCOMPARE(beeps.count(), refused ? 1 : 0);
    QVERIFY(dialog.isVisible());  // Enter does not close the dialog
  }

  void pastedTextIsNotFiltered() {
    TFrmFilters dialog;
    dialog.SpinEdit1->setText(QString());
    dialog.SpinEdit1->Edit()->insert(QStringLiteral("abc"));
    QCOMPARE(dialog.SpinEdit1->text(), QStringLiteral("abc"));
  }

  void tabFollowsTheDialogsOwnOrder() {
    TFrmFilters dialog;
    QVERIFY(ShowActive(dialog));
    QVERIFY(dialog.cbRecursive->hasFocus());
    const QWidget* expected[] = {dialog.cbSkipByFileSize, dialog.SpinEdit1->Edit(),
                                 dialog.cbSkipHidden, dialog.cbSkipSystem, dialog.cbRecursive};
    for (const QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void onlyTheTitleBarClosesItAndEverySettingIsKept() {
    TFrmFilters dialog;
    QVERIFY(ShowActive(dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(dialog.cbSkipHidden, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    dialog.cbSkipHidden->setFocus();
    QTest::keyClick(dialog.cbSkipHidden, Qt::Key_Space);  // a check box toggles on Space
    dialog.cbRecursive->setChecked(false);
    dialog.SpinEdit1->setText(QString());
    dialog.close();
    QVERIFY(!dialog.isVisible());

    QVERIFY(ShowActive(dialog));
    QVERIFY(dialog.cbSkipHidden->isChecked());
    QVERIFY(!dialog.cbRecursive->isChecked());
    QCOMPARE(dialog.SpinEdit1->text(), QString());
    QCOMPARE(dialog.CurrentFilters().MaxSizeMB, 1);
    QVERIFY(dialog.cbSkipHidden->hasFocus());  // where the focus was when it closed
  }

  void filtersOpensModallyCentredOverTheMainWindow() {
    tessaly::testing::Windows windows;
    auto& form = *windows.form;
    form.move(100, 80);
    QPoint shownAt;
    bool modal = false;
    QTimer::singleShot(100, &windows.filters, [&] {
      shownAt = windows.filters.pos();
      modal = QApplication::activeModalWidget() == &windows.filters;
      windows.filters.close();
    });
    form.btnFilters->click();
    QVERIFY(modal);
    const QRect frame = form.frameGeometry();
    QCOMPARE(shownAt, QPoint(frame.left() + (frame.width() - windows.filters.width()) / 2,
                             frame.top() + (frame.height() - windows.filters.height()) / 2));
  }
};

std::unique_ptr<QObject> NewFiltersDialogTest() { return std::make_unique<FiltersDialogTest>(); }

#include "filters_dialog_test.moc"
