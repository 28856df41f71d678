// The main window as it opens: layout, captions, menus with their access keys, the Tab
// order, Enter, the folder picker and the documents beside the program.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <string>

#include "results/path_list.h"
#include "results/web_settings.h"
#include "tessaly_version.h"
#include "tests/engine/temp_tree.h"
#include "ui/access_keys.h"
#include "ui/application_icon.h"
#include "ui/desktop_shell.h"
#include "ui/message_texts.h"
#include "ui/program_folder.h"
#include "ui_test_support.h"

using tessaly::testing::Windows;
using tessaly::ui::Named;

namespace {

// What a tooltip shows of its text: a tooltip takes text that looks like markup as markup.
QString WhatATooltipShows(const QString& tip) {
  // Qt applies this same test when a tooltip's text format is left automatic. Text that passes for
  // plain comes back unchanged. A tip such as "<b>bold.exe" goes through the HTML reader and loses
  // its tag, so a model that forgot to escape it would fail the comparison.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  // The counter is not owned by the widget. Qt drops a destroyed filter object by itself, so the
  // counter may go out of scope before the widget does.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    // False passes the event on to the widget, so counting changes nothing in how it is drawn.
    return false;
  }
};

// `count` paths in one batch, as a run hands them to the list.
tessaly::PathList Batch(int first, int count) {
  // Batch(1, 200) gives f1 to f200. The numbers are not padded, so sorting them as text differs
  // from the order in which they were appended.
  tessaly::PathList paths;
  for (int i = first; i < first + count; ++i) paths.Append("/tmp/f" + std::to_string(i) + ".exe");
  return paths;
}

// Separators become "-" so that one list comparison covers both the items and their grouping. The
// texts keep their ampersands, which is how the menu tests see the access keys.
QStringList CaptionsOf(const QList<QAction*>& actions) {
  QStringList captions;
  for (const QAction* action : actions)
    captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return captions;
}

}  // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need the window build their own Windows, so nothing typed or
// listed carries over from one to the next. The exception is the program folder on disk: tests
// that create documents there must remove them again.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Positions are relative to each widget's parent, so Panel6 and StatusEdit can differ by 208
  // pixels on screen and still show y as 208 and 0. The numbers must add up when one is changed:
  // the heights 73 + 135 + 306 + 57 give the 571 of the whole layout, the widths 15 + 755 + 15
  // give 785, and 21 + 18 + 267 fill the 306 of Panel6.
  void controlsSitAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Panel3") << "Panel3" << QRect(0, 0, 785, 73) << "";
    QTest::newRow("Image1") << "Image1" << QRect(19, 18, 38, 38) << "";
    QTest::newRow("Panel5") << "Panel5" << QRect(448, 1, 336, 71) << "";
    QTest::newRow("imgFacebookLike") << "imgFacebookLike" << QRect(151, 24, 61, 24) << "";
    QTest::newRow("imgTweet") << "imgTweet" << QRect(231, 24, 61, 24) << "";
    QTest::newRow("Panel7") << "Panel7" << QRect(0, 73, 785, 135) << "";
    QTest::newRow("edFileMask") << "edFileMask" << QRect(15, 39, 161, 23) << "*.exe";
    QTest::newRow("cb") << "cb" << QRect(186, 39, 166, 23) << "Filename";
    QTest::newRow("edSearchString") << "edSearchString" << QRect(362, 39, 262, 23) << "*";
    QTest::newRow("btnFilters") << "btnFilters" << QRect(630, 37, 140, 25) << "Filters";
    QTest::newRow("edPath") << "edPath" << QRect(15, 95, 407, 23) << "/";
    QTest::newRow("btnBrowse") << "btnBrowse" << QRect(428, 94, 50, 25) << "...";
    QTest::newRow("btnSearch") << "btnSearch" << QRect(484, 94, 140, 25) << "Search";
    QTest::newRow("btnStop") << "btnStop" << QRect(630, 94, 140, 25) << "Stop";
    QTest::newRow("Panel4") << "Panel4" << QRect(0, 514, 785, 57) << "";
    QTest::newRow("btnExport") << "btnExport" << QRect(15, 16, 140, 25) << "Export List";
    QTest::newRow("btnClearList") << "btnClearList" << QRect(161, 16, 140, 25) << "Clear List";
    QTest::newRow("btnExit") << "btnExit" << QRect(630, 16, 140, 25) << "Exit";
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 208, 15, 306) << "";
    QTest::newRow("Panel2") << "Panel2" << QRect(770, 208, 15, 306) << "";
    QTest::newRow("Panel6") << "Panel6" << QRect(15, 208, 755, 306) << "";
    QTest::newRow("StatusEdit") << "StatusEdit" << QRect(0, 0, 755, 21) << "Idle...";
    QTest::newRow("Panel8") << "Panel8" << QRect(0, 21, 755, 18) << "";
    QTest::newRow("Lv") << "Lv" << QRect(0, 39, 755, 267) << "";
    // A width of -1 marks a row of which only the position is checked, because the size of a label
    // depends on the font of the machine.
    QTest::newRow("Label3") << "Label3" << QRect(15, 20, -1, -1) << "File mask:";
    QTest::newRow("Label2") << "Label2" << QRect(186, 20, -1, -1) << "Search type:";
    QTest::newRow("Label1") << "Label1" << QRect(362, 20, -1, -1)
                            << "Search string (support wildcard):";
    QTest::newRow("Label4") << "Label4" << QRect(15, 76, -1, -1) << "Select folder to scan:";
    QTest::newRow("Label19") << "Label19" << QRect(70, 23, -1, -1) << "Quillmoor";
    QTest::newRow("Label18") << "Label18" << QRect(219, 23, -1, -1) << "Tessaly";
  }

  void controlsSitAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    Windows windows;
    // findChild gives null for a name that does not exist, and the check below leaves the test
    // before the pointer is used.
    auto* widget = windows.form->findChild<QWidget*>(name);
    QVERIFY(widget);
    if (geometry.width() < 0) {
      QCOMPARE(widget->pos(), geometry.topLeft());  // labels size themselves to their text
    } else {
      QCOMPARE(widget->geometry(), geometry);
    }
    // Stays empty for panels and pictures, which matches their "" caption since Qt treats a null
    // and an empty string as equal. The four classes below do not derive from one another, so at
    // most one cast succeeds.
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* list = qobject_cast<QComboBox*>(widget)) text = list->currentText();
    QCOMPARE(text, caption);
  }

  void theWindowOpensWithItsTitleSizeAndControls() {
    Windows windows;
    auto& form = *windows.form;
    // The title carries the major and minor numbers of the version.
    QVERIFY(
        QString::fromLatin1(tessaly::kVersion).startsWith(tessaly::kShortVersion + QString(".")));
    QCOMPARE(form.windowTitle(),
             QStringLiteral("Quillmoor Tessaly v") + QLatin1String(tessaly::kShortVersion));
    // The layout's size at start, and its least; the window may be made larger.
    QCOMPARE(form.centralWidget()->size(), QSize(785, 571));
    QCOMPARE(form.centralWidget()->minimumSize(), QSize(785, 571));
    // Together with the minimum above, this tells a resizable window from one fixed at 785 pixels.
    QVERIFY(form.maximumWidth() > 785);
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(Named<QPushButton>(form, "btnSearch")->font().bold());
    // The status line is read as any text (enabled, so not greyed), but never takes the focus.
    QVERIFY(Named<QLineEdit>(form, "StatusEdit")->isEnabled() &&
            Named<QLineEdit>(form, "StatusEdit")->isReadOnly());
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->focusPolicy(), Qt::NoFocus);
    // Asked of the form and not of the application, this is the child that has the focus or will
    // get it once the window is active, so the test need not wait for activation.
    QCOMPARE(form.focusWidget(), Named<QPushButton>(form, "btnSearch"));
    QStringList types;
    for (int i = 0; i < Named<QComboBox>(form, "cb")->count(); ++i)
      types << Named<QComboBox>(form, "cb")->itemText(i);
    // The comparison covers the order as well as the names, so a type inserted in the middle fails
    // here.
    QCOMPARE(types, (QStringList{"Filename", "MD5", "SHA1", "File Publisher", "File Description",
                                 "Signer", "SHA256", "Digest list"}));
    QVERIFY(!Named<QComboBox>(form, "cb")->isEditable());
    QCOMPARE(Named<tessaly::ui::ClickLabel>(form, "imgFacebookLike")->toolTip(),
             QStringLiteral("Follow us on Facebook"));
    QCOMPARE(Named<tessaly::ui::ClickLabel>(form, "imgTweet")->toolTip(),
             QStringLiteral("Follow us on Twitter"));
    QVERIFY(!Named<QLabel>(form, "Image1")->pixmap().isNull());
    QVERIFY(!Named<tessaly::ui::ClickLabel>(form, "imgTweet")->pixmap().isNull());
  }

  // The list: the path, then the size, the time and what matched; whole rows, several at a
  // time; nothing editable; no sideways scrolling at the layout's size.
  void theResultListIsAReportWithColumnsAfterThePath() {
    Windows windows;
    auto& form = *windows.form;
    auto* list = Named<tessaly::ui::ResultListView>(form, "Lv");
    QStringList headers;
    for (int column = 0; column < list->model()->columnCount(); ++column)
      headers << list->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"File", "Size", "Modified", "Matched"}));
    QVERIFY(list->horizontalHeader()->sectionsClickable());
    QVERIFY(list->isSortingEnabled());
    // Section -1 means that no column is marked as sorted: sorting is available, but the rows
    // start in the order they arrive.
    QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), -1);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // One path far wider than the list: the column has to shorten the text and must not grow to
    // fit it.
    form.ResultList().Append({"/tmp/" + std::string(300, 'x') + ".exe"});
    QApplication::processEvents();
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // The header's length is the sum of its columns, so equality means that they fill the list
    // exactly, with neither a gap nor an overflow.
    QCOMPARE(list->horizontalHeader()->length(), list->viewport()->width());
  }

  // A run appends a batch of rows every frame. Rows appended where they can be seen are drawn;
  // rows appended below the last row shown only grow the scroll bar, and draw nothing again;
  // any other change (a sort) in the same turn still draws the rows.
  void rowsAppendedInSightAreDrawnAndThoseBelowOnlyGrowTheScrollBar() {
    Windows windows;
    auto& form = *windows.form;
    auto& model = form.ResultList();
    auto* list = Named<tessaly::ui::ResultListView>(form, "Lv");
    // A window that is not yet exposed gets no paint events, and the counts below would mean
    // nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    PaintCounter painted(list->viewport());
    // Run between steps: the wait lets paints still pending from the last step arrive before the
    // count goes back to zero. Without it a late one would be charged to the next step.
    const auto settle = [&] {
      QTest::qWait(50);
      painted.count = 0;
    };

    model.Append(Batch(0, 1));
    QTRY_VERIFY(painted.count > 0);
    settle();
    model.Append(Batch(1, 200));  // row 1 is in sight
    QTRY_VERIFY(painted.count > 0);
    // Confirms the premise of the step: row 1 really lies within the visible area, so the drawing
    // just counted was due.
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(model.index(1, 0))));

    settle();
    // The view is still at its top and 201 rows are far more than it can show, so the rows
    // appended next, 201 to 400, all fall below the last visible one.
    const int end = list->verticalScrollBar()->maximum();
    model.Append(Batch(201, 200));
    // Growth of the scroll bar proves that the view has handled the new rows. Checking for zero
    // paints before that would pass simply because nothing had happened yet.
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > end);
    // Gives an unwanted paint time to arrive, since its absence can only be seen by waiting.
    QTest::qWait(50);
    QCOMPARE(painted.count, 0);

    settle();
    // The append and the sort follow each other with no event handling between them. The append
    // alone would draw nothing, and that saving must not swallow the drawing the sort needs.
    model.Append(Batch(401, 200));
    list->sortByColumn(0, Qt::DescendingOrder);
    QTRY_VERIFY(painted.count > 0);
    // Paths sort as text: among f0 to f600, "f99" comes last, because '9' is greater than the
    // first digit of f600 and a second '9' is greater than the dot in "f9.exe". Sorted downwards
    // it is therefore first.
    QCOMPARE(model.EntryAt(0), std::string("/tmp/f99.exe"));

    // Scrolled to its end, the list shows the last row appended.
    list->sortByColumn(-1, Qt::AscendingOrder);
    // The batches so far hold 1 + 200 + 200 + 200 = 601 rows, numbered 0 to 600, so this one gets
    // row 601, the same number as in its name.
    model.Append(Batch(601, 1));
    list->scrollToBottom();
    // Lets the view finish its layout for the new row before the row's place is measured.
    QApplication::processEvents();
    QCOMPARE(model.EntryAt(601), std::string("/tmp/f601.exe"));
    QVERIFY(list->viewport()->rect().contains(list->visualRect(model.index(601, 0))));
  }

  // Made larger, the window gives the room to the list, and keeps the badges and Exit at
  // their distance from the right edge.
  void theListTakesTheRoomOfALargerWindow() {
    Windows windows;
    auto& form = *windows.form;
    // The places before the change are kept, so the checks below state only how far each control
    // moves or grows.
    const QRect list = Named<QWidget>(form, "Lv")->geometry();
    const QRect exit = Named<QWidget>(form, "btnExit")->geometry();
    const QRect badges = Named<QWidget>(form, "Panel5")->geometry();
    form.resize(form.width() + 200, form.height() + 100);
    // The new size is 785 + 200 by 571 + 100. It is polled for because a window system may apply a
    // resize later than the call.
    QTRY_COMPARE(form.centralWidget()->size(), QSize(985, 671));
    // Here adjusted() moves just the right and bottom edges, so the list grows in place, while
    // translated() below shifts a control without changing its size.
    QCOMPARE(Named<QWidget>(form, "Lv")->geometry(), list.adjusted(0, 0, 200, 100));
    // StatusEdit is as wide as the list and grows with it: 755 + 200 = 955.
    QCOMPARE(Named<QWidget>(form, "StatusEdit")->width(), 955);
    QCOMPARE(Named<QWidget>(form, "btnExit")->geometry(), exit.translated(200, 0));
    QCOMPARE(Named<QWidget>(form, "Panel5")->geometry(), badges.translated(200, 0));
    // The bottom panel keeps its height and moves down by the added 100, from 514 to 614.
    QCOMPARE(Named<QWidget>(form, "Panel4")->y(), 614);
    QCOMPARE(Named<QWidget>(form, "Panel3")->width(), 985);
  }

  // A header click sorts by its column (numbers as numbers, times as times); rows keep walk
  // order until then, and the selection follows its entries.
  void aHeaderSortsByItsColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("sorted");
    // The rows are appended as two, ten, hundred, with sizes 2, 10 and 100, times 300000, 100000
    // and 200000, and matches C, B and A. By size upwards they keep that order, by time it is ten,
    // hundred, two, and by match it is the exact reverse of the start.
    QTest::newRow("size") << 1 << int(Qt::AscendingOrder)
                          << QStringList{"/b/two", "/a/ten", "/c/hundred"};
    QTest::newRow("size down") << 1 << int(Qt::DescendingOrder)
                               << QStringList{"/c/hundred", "/a/ten", "/b/two"};
    QTest::newRow("time") << 2 << int(Qt::AscendingOrder)
                          << QStringList{"/a/ten", "/c/hundred", "/b/two"};
    QTest::newRow("path") << 0 << int(Qt::AscendingOrder)
                          << QStringList{"/a/ten", "/b/two", "/c/hundred"};
    QTest::newRow("matched") << 3 << int(Qt::AscendingOrder)
                             << QStringList{"/c/hundred", "/a/ten", "/b/two"};
  }
  void aHeaderSortsByItsColumn() {
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, sorted);
    Windows windows;
    auto& form = *windows.form;
    auto& model = form.ResultList();
    model.SetMatchedByName(false);
    // Sizes 10 < 100 as numbers (not "10" < "100" < "2" as texts); times a day apart.
    model.Append({"/b/two", "/a/ten", "/c/hundred"}, {{2, 300000}, {10, 100000}, {100, 200000}},
                 {"C", "B", "A"});
    auto* list = Named<tessaly::ui::ResultListView>(form, "Lv");
    // Selects "/b/two" while it is still row 0. Sorting by size downwards moves it to row 2, and
    // the selection has to go with it.
    list->selectRow(0);
    list->sortByColumn(column, static_cast<Qt::SortOrder>(order));
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
      rows << QString::fromStdString(model.EntryAt(static_cast<std::size_t>(row)));
    QCOMPARE(rows, sorted);
    QCOMPARE(form.SelectedEntry(), std::optional<std::string>("/b/two"));
    // Rows that arrive after a sort go to the end; the header no longer claims an order.
    model.Append({"/d/late"});
    QCOMPARE(model.EntryAt(3), std::string("/d/late"));
    QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), -1);
  }

  // Several entries can be selected; Ctrl+C copies their paths in the order shown, one a
  // line, as shown and as their exact addresses. The context menu acts on the entry under
  // the mouse.
  void ctrlCCopiesTheSelectedPathsAndTheMenuActsOnTheEntryUnderTheMouse() {
    Windows windows;
    auto& form = *windows.form;
    // The second name holds a real line feed, the case in which the text on the clipboard and the
    // address must differ.
    form.ResultList().Append({"/d/one.exe", "/d/two\n.exe", "/d/three.exe"});
    auto* list = Named<tessaly::ui::ResultListView>(form, "Lv");
    list->setFocus();
    list->selectRow(0);
    // A click with Ctrl adds row 1 to the selection; a plain click would replace row 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(form.ResultList().index(1, 0)).center());
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // In the text the name's own line feed is written as a backslash and an n, so that two entries
    // still give exactly two lines.
    QCOMPARE(windows.shell.clipboard, QStringList{"/d/one.exe\n/d/two\\n.exe"});
    // The addresses carry the same byte as %0A, which leads back to the real file. Each one ends
    // in CR LF, as the text/uri-list format requires, the last one included.
    QCOMPARE(windows.shell.clipboardUris,
             QByteArrayList{"file:///d/one.exe\r\nfile:///d/two%0A.exe\r\n"});

    const QPoint onThird = list->visualRect(form.ResultList().index(2, 0)).center();
    // The signal is emitted by hand with a point in the viewport's coordinates, as a right click
    // would send it. The handler must return while the menu is open, or the close below would
    // never be reached.
    emit list->customContextMenuRequested(onThird);
    Named<QMenu>(form, "PopupMenu1")->close();
    // The third row was not selected before, so the menu had to move the selection to it.
    QCOMPARE(form.SelectedEntry(), std::optional<std::string>("/d/three.exe"));
    const QPoint onFirst = list->visualRect(form.ResultList().index(0, 0)).center();
    list->selectAll();
    emit list->customContextMenuRequested(onFirst);
    Named<QMenu>(form, "PopupMenu1")->close();
    QCOMPARE(form.SelectedEntry(), std::optional<std::string>("/d/one.exe"));
    // A menu opened on a row that is already selected makes that entry the one acted on, yet
    // leaves the other two selected.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 3);
  }

  void menusCarryTheirItemsAndAccessKeys() {
    Windows windows;
    auto& form = *windows.form;
    QCOMPARE(CaptionsOf(form.menuBar()->actions()), (QStringList{"&File", "&Help"}));
    QCOMPARE(CaptionsOf(Named<QMenu>(form, "File1")->actions()),
             (QStringList{"&Open Changelog", "O&pen EULA", "-", "&Exit"}));
    QCOMPARE(CaptionsOf(Named<QMenu>(form, "Help1")->actions()),
             (QStringList{"&Homepage", "&About"}));
    // The marks follow the rule tested below, with upper and lower case counted as the same key.
    // "Search on Google" gets e because S is taken, "Copy File to..." gets p because C and o are
    // taken, and "Delete Entry" gets as far as t because d, e and l are taken.
    QCOMPARE(
        CaptionsOf(Named<QMenu>(form, "PopupMenu1")->actions()),
        (QStringList{"&Show File Properties", "-", "&Open Containing Folder", "-", "&Delete File",
                     "-", "S&earch on Google", "-", "&Lookup on VirusTotal", "-",
                     "&Copy to Clipboard", "-", "Co&py File to...", "-", "Dele&te Entry"}));
    for (QAction* action : Named<QMenu>(form, "File1")->actions())
      QVERIFY(action->shortcut().isEmpty());
  }

  void accessKeysFollowTheirRule_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("marked");
    // "Open" takes o, so "Open more" moves on to its next character, p. Captions are served in
    // list order, which means that reordering a menu can change its keys.
    QTest::newRow("first free character")
        << QStringList{"Open", "Open more"} << QStringList{"&Open", "O&pen more"};
    // The dots and the dash are passed over, and the mark goes before the 9 and the x.
    QTest::newRow("digits count, symbols do not")
        << QStringList{"...9", "-x"} << QStringList{"...&9", "-&x"};
    // The first two captions use up a and b. The third has nothing left and stays unmarked; it
    // does not share a key.
    QTest::newRow("nothing left") << QStringList{"ab", "ab", "ab"}
                                  << QStringList{"&ab", "a&b", "ab"};
    QTest::newRow("no letter at all")
        << QStringList{"a", "a", "--"} << QStringList{"&a", "a", "--"};
    // Qt reads a single ampersand as the access mark, so one that belongs to the text has to be
    // doubled to be shown.
    QTest::newRow("literal ampersand") << QStringList{"&"} << QStringList{"&&"};
  }

  void accessKeysFollowTheirRule() {
    QFETCH(QStringList, captions);
    QFETCH(QStringList, marked);
    QCOMPARE(tessaly::ui::WithAccessKeys(captions), marked);
  }

  void tabVisitsTheControlsInTheWindowsOrder() {
    Windows windows;
    auto& form = *windows.form;
    // Focus is tracked for the application as a whole, so focusWidget() is reliable only once this
    // window is the active one.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Search is disabled during no run here, so Stop (disabled) and StatusEdit are skipped.
    const QWidget* expected[] = {
        Named<QComboBox>(form, "cb"),          Named<QLineEdit>(form, "edSearchString"),
        Named<QLineEdit>(form, "edFileMask"),  Named<QLineEdit>(form, "edPath"),
        Named<QPushButton>(form, "btnBrowse"), Named<QPushButton>(form, "btnFilters"),
        Named<QPushButton>(form, "btnExit"),   Named<tessaly::ui::ResultListView>(form, "Lv"),
        Named<QPushButton>(form, "btnSearch")};
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "btnSearch"));
    // The walk starts at btnSearch and the ninth press comes back to it, so the loop covers the
    // whole circle, including the wrap from the last control to the first.
    for (const QWidget* next : expected) {
      // The key goes to whichever control has the focus at that moment, as it would for a user.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  // The list is one stop of the Tab order: Tab and Shift+Tab leave it, the selected entry
  // stays; Home and End go to the first and the last entry.
  void theResultListPassesTabOnAndHomeAndEndReachItsEnds() {
    Windows windows;
    auto& form = *windows.form;
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ResultList().Append({"/a/one.exe", "/a/two.exe", "/a/three.exe", "/a/four.exe"});
    auto* list = Named<tessaly::ui::ResultListView>(form, "Lv");
    list->setFocus();
    // Starts on the second of four rows, so that End and Home both have to move.
    list->setCurrentIndex(form.ResultList().index(1, 0));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(form.SelectedRow(), std::optional<int>(3));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(form.SelectedRow(), std::optional<int>(0));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(form.SelectedRow(), std::optional<int>(1));

    // A Qt table by default uses Tab to step from cell to cell, which would trap the keyboard in
    // the list; here it has to go on to the next control.
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "btnSearch"));
    // Back from btnSearch into the list, then out of it on the other side to btnExit: the list
    // takes one press in either direction.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "btnExit"));
    QCOMPARE(form.SelectedRow(), std::optional<int>(1));
  }

  // Each name is shown as written, never as markup, and so that it cannot pose as another:
  // controls that reorder or break the text, and bytes that are not UTF-8, show escaped, in
  // the row and in its tooltip alike.
  void namesShowAsWrittenAndCannotPoseAsOthers_data() {
    // Names are given as bytes because a file name need not be valid UTF-8; the text shown is
    // always a proper string.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bold") << QByteArray("<b>bold.exe") << "<b>bold.exe";
    QTest::newRow("picture") << QByteArray("<img src=\"x.png\">.exe") << "<img src=\"x.png\">.exe";
    QTest::newRow("entity") << QByteArray("a&amp;b.exe") << "a&amp;b.exe";
    // Unescaped, this character would turn the rest of the name round and show it as "rtltxt.exe".
    // The literal is split because the e of "exe" is also a hexadecimal digit and would be read as
    // part of the escape before it; the b in the next row needs the same split.
    QTest::newRow("override") << QByteArray(
                                     "rtl\xE2\x80\xAE"
                                     "exe.txt")
                              << "rtl\\u202Eexe.txt";
    QTest::newRow("isolate") << QByteArray(
                                    "a\xE2\x81\xA7"
                                    "b.exe")
                             << "a\\u2067b.exe";
    QTest::newRow("new line") << QByteArray("new\nline.exe") << "new\\nline.exe";
    QTest::newRow("escape") << QByteArray("esc\x1B[31m.exe") << "esc\\x1B[31m.exe";
    // Each byte that does not decode is shown by its own value, so two names that differ only in
    // such bytes still look different.
    QTest::newRow("not utf-8") << QByteArray("bad\xFF\xFEutf8.exe") << "bad\\xFF\\xFEutf8.exe";
  }
  void namesShowAsWrittenAndCannotPoseAsOthers() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    Windows windows;
    auto& form = *windows.form;
    const std::string path = "/data/" + name.toStdString();
    form.ResultList().Append({path});
    // The list keeps the path byte for byte. Only what is shown is escaped, so commands on the
    // entry still reach the real file.
    QCOMPARE(form.ResultList().EntryAt(0), path);
    const QModelIndex row = form.ResultList().index(0, 0);
    QCOMPARE(form.ResultList().data(row, Qt::DisplayRole).toString(), "/data/" + shown);
    // The tooltip is compared after Qt's own reading of markup, so the model may return escaped
    // HTML as long as the user sees the same text as in the row.
    QCOMPARE(WhatATooltipShows(form.ResultList().data(row, Qt::ToolTipRole).toString()),
             "/data/" + shown);
  }

  void aLongPathLosesItsMiddleAndShowsWholeInItsTooltip() {
    Windows windows;
    auto& form = *windows.form;
    const std::string path = "/usr/" + std::string(200, 'd') + "/name.exe";
    form.ResultList().Append({path});
    auto* list = Named<tessaly::ui::ResultListView>(form, "Lv");
    // Shortening in the middle keeps both the start of the path and the file name in sight.
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    // With wrapping on, a long text could be broken over several lines and not shortened.
    QVERIFY(!list->wordWrap());
    QCOMPARE(WhatATooltipShows(
                 form.ResultList().data(form.ResultList().index(0, 0), Qt::ToolTipRole).toString()),
             QString::fromStdString(path));
  }

  void theDialogsAreTiedToTheMainWindowWithoutMinimiseOrMaximise() {
    Windows windows;
    auto& form = *windows.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The main window can be maximised; its dialogs cannot.
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    for (QDialog* dialog :
         {static_cast<QDialog*>(&windows.filters), static_cast<QDialog*>(&windows.about)}) {
      QWindow* owner = nullptr;
      Qt::WindowFlags flags;
      // Queued before the dialog is opened, because the click or trigger below returns only after
      // the dialog has closed. The timer fires inside the dialog's own event loop, and the locals
      // it captures by reference are still alive then.
      QTimer::singleShot(0, dialog, [&] {
        // Read while the dialog is open: the native window and its owner are set up by showing it.
        owner = dialog->windowHandle()->transientParent();
        flags = dialog->windowFlags();
        dialog->close();
      });
      if (dialog == &windows.filters) {
        Named<QPushButton>(form, "btnFilters")->click();
      } else {
        Named<QAction>(form, "About1")->trigger();
      }
      // Still null if the dialog never opened, so this also catches a command that does nothing.
      QCOMPARE(owner, form.windowHandle());
      QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
      QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
      QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    }
  }

  // Every link and document the desktop could not open says so, naming the command as the
  // user chose it and what was to be opened.
  void linksAndDocumentsTheDesktopCannotOpenSaySo() {
    Windows windows;
    auto& form = *windows.form;
    const QString reason = QStringLiteral("no program to open it was found");
    windows.shell.openingFails = reason;
    const QString changelog = tessaly::ui::ProgramFolder() + "Changelog.txt";
    // The file has to exist, since a missing document is never handed to the desktop and the
    // fourth message would not be the one expected.
    QFile file(changelog);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Named<QAction>(form, "Homepage1")->trigger();
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(form, "imgFacebookLike"), Qt::LeftButton);
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(form, "imgTweet"), Qt::LeftButton);
    Named<QAction>(form, "OpenChangelog1")->trigger();
    // Removed before the checks: a failing check leaves the function at once, and the file would
    // stay behind for other tests.
    QFile::remove(changelog);
    using tessaly::ui::ShellFailedText;
    // The messages must come in the order of the commands, one for each.
    QCOMPARE(
        windows.messages.Texts(),
        QStringList(
            {ShellFailedText("Homepage", tessaly::settings::MakerHomePage, reason),
             ShellFailedText("Follow us on Facebook", tessaly::settings::MakerFacebookPage, reason),
             ShellFailedText("Follow us on Twitter", tessaly::settings::MakerTwitterPage, reason),
             ShellFailedText("Open Changelog", changelog, reason)}));
    for (const auto& shown : windows.messages.shown) {
      QVERIFY(shown.icon == tessaly::ui::MessageIcon::Warning);
      QVERIFY(shown.text.contains(reason));
    }
    // The comparison above builds its expected texts with ShellFailedText itself. These two checks
    // look at the wording directly, so a builder that dropped the address or the command would
    // still be noticed.
    QVERIFY(windows.messages.shown[0].text.contains(tessaly::settings::MakerHomePage));
    QVERIFY(windows.messages.shown[3].text.startsWith("Open Changelog"));
  }

  void enterPressesSearchUnlessAnotherButtonHasTheFocus() {
    Windows windows;
    auto& messages = windows.messages;
    auto& form = *windows.form;
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A folder that does not exist makes Search answer with a message at once, so the number of
    // messages tells how often Search was pressed.
    Named<QLineEdit>(form, "edPath")->setText(QStringLiteral("/no/such/folder"));
    Named<QLineEdit>(form, "edFileMask")->setFocus();
    QTest::keyClick(Named<QLineEdit>(form, "edFileMask"), Qt::Key_Return);
    QCOMPARE(messages.shown.size(), std::size_t{1});  // Search ran and refused the folder

    Named<QPushButton>(form, "btnExit")->setFocus();
    QTest::keyClick(Named<QPushButton>(form, "btnExit"), Qt::Key_Return);
    QVERIFY(!form.isVisible());
    // Still one message: Return on btnExit pressed that button and did not press Search as well.
    QCOMPARE(messages.shown.size(), std::size_t{1});
  }

  void theFolderPickerFillsThePathField() {
    Windows windows;
    auto& shell = windows.shell;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(QStringLiteral("/typed"));
    Named<QPushButton>(form, "btnBrowse")->click();  // cancelled
    QCOMPARE(Named<QLineEdit>(form, "edPath")->text(), QStringLiteral("/typed"));
    // The blank in front and the line feed at the end must be gone from the field, as they are no
    // part of the folder's path.
    shell.pickerAnswer = QStringLiteral(" /chosen/folder\n");
    Named<QPushButton>(form, "btnBrowse")->click();
    QCOMPARE(Named<QLineEdit>(form, "edPath")->text(), QStringLiteral("/chosen/folder"));
  }

  void everyWindowCarriesTheProgramIcon() {
    const QIcon icon = tessaly::ui::ApplicationIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    Windows windows;
    for (const QWidget* window :
         {static_cast<QWidget*>(windows.form.get()), static_cast<QWidget*>(&windows.filters),
          static_cast<QWidget*>(&windows.about)}) {
      // Icons cannot be compared with ==, but copies of one icon share their cache key, so equal
      // keys mean that the window uses the application's icon.
      QCOMPARE(window->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
      // Needed besides the key, because two empty icons would have equal keys too.
      QVERIFY(!window->windowIcon().isNull());
    }
  }

  void theFolderPickerShowsFoldersOnlyAndCannotCreateOne() {
    // The options are checked without opening a dialog, which would block the test. In Qt's file
    // dialog, ReadOnly is what takes away creating a folder.
    const QFileDialog::Options options = tessaly::ui::FolderPickerOptions();
    QVERIFY(options.testFlag(QFileDialog::ShowDirsOnly));
    QVERIFY(options.testFlag(QFileDialog::ReadOnly));
  }

  void documentsBesideTheProgramOpenOnlyWhenTheyExist() {
    Windows windows;
    auto& shell = windows.shell;
    const QString changelog = tessaly::ui::ProgramFolder() + "Changelog.txt";
    const QString eula = tessaly::ui::ProgramFolder() + "EULA.txt";
    // Both documents are cleared first, so that a leftover from elsewhere cannot decide the
    // result.
    QFile::remove(changelog);
    QFile::remove(eula);
    QDir().mkpath(eula);  // a folder of that name is not a file
    Named<QAction>(*windows.form, "OpenChangelog1")->trigger();
    Named<QAction>(*windows.form, "OpenEULA1")->trigger();
    QVERIFY(shell.opened.isEmpty());
    // The folder must be gone before the end of the test, or it would stand in the way of a real
    // file of that name.
    QDir().rmdir(eula);
    QFile file(changelog);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Named<QAction>(*windows.form, "OpenChangelog1")->trigger();
    QFile::remove(changelog);
    // One entry in all: the two earlier commands added nothing, and the last one opened the full
    // path.
    QCOMPARE(shell.opened, QStringList{changelog});
  }

  void makerLinksOfTheWindowAndTheAboutDialogShareTheirAddresses() {
    Windows windows;
    auto& shell = windows.shell;
    Named<QAction>(*windows.form, "Homepage1")->trigger();
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(*windows.form, "imgFacebookLike"),
                      Qt::LeftButton);
    QTest::mouseClick(Named<tessaly::ui::ClickLabel>(*windows.form, "imgTweet"), Qt::LeftButton);
    // Clicked in the same order as in the main window, with Label3 as the dialog's home page link,
    // so that the two halves of the list can be compared place by place.
    for (const char* link : {"Label3", "imgFacebookLike", "imgTweet"})
      QTest::mouseClick(Named<tessaly::ui::ClickLabel>(windows.about, link), Qt::LeftButton);
    // Checked first, because a link that did nothing would shift the halves and make the next
    // comparison misleading.
    QCOMPARE(shell.opened.size(), 6);
    QCOMPARE(shell.opened.mid(0, 3), shell.opened.mid(3, 3));
    QCOMPARE(shell.opened.mid(0, 3),
             QStringList({tessaly::settings::MakerHomePage, tessaly::settings::MakerFacebookPage,
                          tessaly::settings::MakerTwitterPage}));
  }

  void contextMenuActsOnTheSelectedEntryAndDeleteEntryLeavesTheButtons() {
    // Declared before the windows, so it is destroyed after them and the files outlast the window
    // that lists them.
    tessaly::testing::TempTree tree;
    tree.File("one.exe");
    tree.File("two.exe");
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(QString::fromStdString(tree.Root()));
    QVERIFY(tessaly::testing::SearchAndWait(form));
    QCOMPARE(tessaly::testing::Entries(form).size(), std::size_t{2});

    const auto enabledCommands = [&form] {
      int enabled = 0;
      // Emitted by hand so that whatever sets the commands on opening runs before they are
      // counted, without a menu on the screen.
      emit Named<QMenu>(form, "PopupMenu1")->aboutToShow();
      for (const QAction* action : Named<QMenu>(form, "PopupMenu1")->actions())
        enabled += !action->isSeparator() && action->isEnabled();
      return enabled;
    };
    Named<tessaly::ui::ResultListView>(form, "Lv")->clearSelection();
    // Qt keeps the current row apart from the selection, so both are cleared to have no entry at
    // all to act on.
    Named<tessaly::ui::ResultListView>(form, "Lv")->setCurrentIndex(QModelIndex());
    QCOMPARE(enabledCommands(), 0);
    // Removes row 0 twice, so the counts go from 2 to 1 to 0. After each removal the current row
    // is set anew, and the commands must be available for the last entry too.
    for (int left = 2; left > 0; --left) {
      Named<tessaly::ui::ResultListView>(form, "Lv")
          ->setCurrentIndex(form.ResultList().index(0, 0));
      // Eight is the whole menu without its separators.
      QCOMPARE(enabledCommands(), 8);
      Named<QAction>(form, "DeleteEntry1")->trigger();
      QCOMPARE(tessaly::testing::Entries(form).size(), std::size_t(left - 1));
    }
    // The files stay, and so do the two list buttons, although the list is now empty.
    QVERIFY(QFile::exists(QString::fromStdString(tree.Path("one.exe"))));
    QVERIFY(Named<QPushButton>(form, "btnExport")->isEnabled());
    QVERIFY(Named<QPushButton>(form, "btnClearList")->isEnabled());
  }
};

// Hands the test out as a plain QObject, so the code that runs it needs no declaration of the
// class. The moc output is included below because the class is defined in a source file, and it
// must come after the class.
std::unique_ptr<QObject> NewMainWindowTest() { return std::make_unique<MainWindowTest>(); }

#include "main_window_test.moc"
