// What the windows show whole at the screen's dpi: every message box's text and caption, the
// filters dialog's largest size limit, and the main window's title bar and buttons. Run on
// screens of 96, 144 and 192 dpi, since the dpi is fixed for the life of a process:
// TESSALY_TEST_DPI names the dpi that the test's environment gave the screen, and
// TESSALY_TEST_SHRINKS says whether the main window is too large for that screen as it is.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "scan/search_input.h"
#include "scan/size_limit_text.h"
#include "ui/app_font.h"
#include "ui/message_texts.h"
#include "ui/window_placement.h"
#include "ui_test_support.h"

using tessaly::testing::Windows;
using tessaly::ui::MessageButtons;
using tessaly::ui::MessageIcon;
using tessaly::ui::Named;

namespace {

const QString kLongPath = QStringLiteral(
    "/home/someone/Documents/Projects/a folder with a rather long name/and another one below "
    "it/and_a_name_without_any_spaces_in_it_that_goes_on_and_on_and_on.exe");
const QString kLongAddress =
    QStringLiteral("https://www.example.org/search?q=") + QString(kLongPath).replace(' ', "%20");

int TestDpi() { return qEnvironmentVariableIntValue("TESSALY_TEST_DPI"); }

// The screen pixels a length of the window's own pixels covers.
int OnScreen(const QWidget& widget, int length) {
  return qRound(length * widget.devicePixelRatioF());
}

}  // namespace

class ScreenFitTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY2(TestDpi() > 0, "TESSALY_TEST_DPI names the screen's dpi"); }

  // Every message the windows can show, the composed ones with the longest parts a user may
  // meet: a deep path, a web address without a space to break at, a system's long reason.
  void everyMessageShowsWholeWithItsCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    const auto row = [](const char* name, const QString& text, MessageIcon icon,
                        MessageButtons buttons) { QTest::newRow(name) << text << icon << buttons; };
    const auto fixed = [](const char* text) { return QString::fromLatin1(text); };
    using namespace tessaly::ui;
    row("folder missing", fixed(tessaly::kFolderMissingMessage), MessageIcon::Error,
        MessageButtons::Ok);
    row("mask missing", fixed(tessaly::kFileMaskMissingMessage), MessageIcon::Error,
        MessageButtons::Ok);
    row("search string missing", fixed(tessaly::kSearchStringMissingMessage), MessageIcon::Error,
        MessageButtons::Ok);
    row("invalid mask",
        QString::fromStdString(
            tessaly::CheckSearchInputs("/", "*", "*" + std::string(60, 'x') + "[").message),
        MessageIcon::Error, MessageButtons::Ok);
    row("file missing", fixed(kFileMissingMessage), MessageIcon::Warning, MessageButtons::Ok);
    row("entry's folder missing", fixed(kFolderMissingForEntryMessage), MessageIcon::Warning,
        MessageButtons::Ok);
    row("delete question", fixed(kDeleteQuestion), MessageIcon::Information, MessageButtons::YesNo);
    row("system file question", fixed(kSystemFileQuestion), MessageIcon::Information,
        MessageButtons::YesNo);
    row("delete on reboot question", fixed(kDeleteOnRebootQuestion), MessageIcon::Information,
        MessageButtons::YesNo);
    row("delete on reboot notice", fixed(kDeleteOnRebootNotice), MessageIcon::Information,
        MessageButtons::Ok);
    row("delete on reboot failed", fixed(kDeleteOnRebootFailedMessage), MessageIcon::Warning,
        MessageButtons::Ok);
    row("file copied", fixed(kFileCopiedMessage), MessageIcon::Information, MessageButtons::Ok);
    row("copy failed", fixed(kCopyFailedMessage), MessageIcon::Warning, MessageButtons::Ok);
    row("export failed", ExportFailedText(kLongPath, "its folder cannot be made: Not a directory"),
        MessageIcon::Warning, MessageButtons::Ok);
    row("search ended early",
        SearchEndedEarlyText("3 folders could not be read, so the search is incomplete. " +
                             kLongPath + ": Too many open files"),
        MessageIcon::Error, MessageButtons::Ok);
    row("web search not opened",
        ShellFailedText("Search on Google", kLongAddress, "no program to open it was found"),
        MessageIcon::Warning, MessageButtons::Ok);
    row("folder not opened",
        ShellFailedText("Open Containing Folder", kLongPath, "the program meant to open it failed"),
        MessageIcon::Warning, MessageButtons::Ok);
  }

  void everyMessageShowsWholeWithItsCaption() {
    QFETCH(QString, text);
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    std::unique_ptr<QMessageBox> box(tessaly::ui::NewMessageBox(text, icon, buttons));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QLabel* label = tessaly::ui::MessageTextLabel(*box);
    QVERIFY(label);

    // Nothing of the text is lost: it is broken into lines, only at spaces or, in a word too
    // long for a line, between two of its characters.
    QString shown = label->text();
    QCOMPARE(shown.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
             QString(text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')));

    // The label is given the room its lines take in its font, and lies within the box.
    const QFontMetrics metrics = label->fontMetrics();
    const QSize needed =
        metrics
            .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, label->text())
            .size();
    const QRect room = label->contentsRect();
    QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
             qPrintable(QStringLiteral("text needs %1x%2, label gives %3x%4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(room.width())
                            .arg(room.height())));
    QVERIFY(box->rect().contains(label->geometry()));

    // Long texts wrap rather than widen the box without bound, and the caption fits.
    const QRect available = box->screen()->availableGeometry();
    QVERIFY2(box->width() <= available.width() * 5 / 8 + 1,
             qPrintable(QString::number(box->width())));
    QVERIFY(box->width() >= tessaly::ui::MessageBoxWidthForCaption(box->windowTitle(),
                                                                   tessaly::ui::CaptionFont(),
                                                                   box->logicalDpiX()));
    QCOMPARE(box->windowTitle(), QStringLiteral("Quillmoor Tessaly"));
  }

  void aTextWithoutSpacesIsBrokenInsideTheWordOnlyWhereItMust() {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("abcdefghij"));
    QCOMPARE(tessaly::ui::WrapMessageText(QStringLiteral("abc def"), font, width),
             QStringLiteral("abc def"));
    QCOMPARE(tessaly::ui::WrapMessageText(QStringLiteral("abcdef ghijkl"), font, width),
             QStringLiteral("abcdef\nghijkl"));
    const QStringList lines =
        tessaly::ui::WrapMessageText(QString(25, QLatin1Char('m')), font, width).split('\n');
    QVERIFY(lines.size() >= 3);
    for (const QString& line : lines) QVERIFY(metrics.horizontalAdvance(line) <= width);
    QCOMPARE(tessaly::ui::WrapMessageText(QStringLiteral("one\n\ntwo"), font, width),
             QStringLiteral("one\n\ntwo"));
  }

  // The largest limit the field takes is shown whole beside the arrows, not scrolled.
  void theSizeFieldShowsTenMillionWhole() {
    tessaly::ui::FiltersDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* field = Named<tessaly::ui::SizeSpinEdit>(dialog, "SpinEdit1");
    const QString largest = QString::number(tessaly::kSizeLimitMaximum);
    field->setText(largest);
    field->Edit()->selectAll();  // the anchor at the start, the cursor at the end
    // The rectangles stand around the cursor's place, before the first character and after
    // the last.
    const int start = field->Edit()->inputMethodQuery(Qt::ImAnchorRectangle).toRect().center().x();
    const int end = field->Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    QCOMPARE(end - start, field->Edit()->fontMetrics().horizontalAdvance(largest));
    const QString where = QStringLiteral("text from %1 to %2, arrows from %3")
                              .arg(start)
                              .arg(end)
                              .arg(field->UpButton()->geometry().left());
    QVERIFY2(start > 0, qPrintable(where));
    QVERIFY2(end < field->UpButton()->geometry().left(), qPrintable(where));
    // The unit label keeps its distance from the field.
    QVERIFY(Named<QLabel>(dialog, "Label1")->geometry().left() > field->geometry().right());
  }

  // The title bar, the whole width and every button stay on the screen's available area; a
  // window that fits as it is keeps the layout's size exactly.
  void theWindowFitsTheScreenWithItsTitleBarAndButtons() {
    Windows windows;
    tessaly::ui::MainWindow& form = *windows.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect available = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    QVERIFY(frame.top() >= available.top());
    QVERIFY(frame.left() >= available.left());
    QVERIFY(frame.right() <= available.right());
    // Where no window manager draws a title bar, there is room for one all the same.
    const int titleBar =
        frame == form.geometry() ? tessaly::ui::Scaled(&form, tessaly::ui::kTitleBarEstimate) : 0;
    for (const char* name :
         {"btnFilters", "btnSearch", "btnStop", "btnExport", "btnClearList", "btnExit"}) {
      const auto* button = Named<QPushButton>(form, name);
      const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
      QVERIFY2(available.contains(onScreen),
               qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a frame at %6,%7 %8x%9")
                              .arg(name)
                              .arg(onScreen.x())
                              .arg(onScreen.y())
                              .arg(onScreen.width())
                              .arg(onScreen.height())
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())));
      QVERIFY2(onScreen.bottom() - frame.top() + titleBar < available.height(), name);
    }
    const QSize client = form.centralWidget()->size();
    const QSize asLaidOut(OnScreen(form, client.width()), OnScreen(form, client.height()));
    const QSize atDpi(qRound(tessaly::ui::MainWindow::kClientWidth * TestDpi() / 96.0),
                      qRound(tessaly::ui::MainWindow::kClientHeight * TestDpi() / 96.0));
    if (qEnvironmentVariableIntValue("TESSALY_TEST_SHRINKS") != 0) {
      QVERIFY(asLaidOut.width() < atDpi.width() && asLaidOut.height() < atDpi.height());
      // Smaller as a whole: the text shrinks with the controls.
      QVERIFY(form.font().pointSizeF() < QApplication::font().pointSizeF());
    } else {
      QVERIFY(qAbs(asLaidOut.width() - atDpi.width()) <= 1);
      QVERIFY(qAbs(asLaidOut.height() - atDpi.height()) <= 1);
      QCOMPARE(form.font(), QApplication::font());
    }
  }

  // The header band's frame shows all around at every dpi: the white band of the badges
  // stays inside it, so the bottom line runs across the whole width.
  void theHeaderFrameLineRunsAcrossTheWidth() {
    Windows windows;
    const auto* header = Named<QFrame>(*windows.form, "Panel3");
    const QRect badges = Named<QWidget>(*windows.form, "Panel5")->geometry();
    QVERIFY2(header->contentsRect().contains(badges),
             qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                            .arg(badges.x())
                            .arg(badges.y())
                            .arg(badges.width())
                            .arg(badges.height())
                            .arg(header->width())
                            .arg(header->height())));
  }

  // The filters and about dialogs, opened over the main window, keep their whole frame (title
  // bar and close box included) within the screen's work area.
  void theDialogsFitTheScreensWorkArea() {
    Windows windows;
    QVERIFY(QTest::qWaitForWindowExposed(windows.form.get()));
    for (QDialog* dialog :
         {static_cast<QDialog*>(&windows.filters), static_cast<QDialog*>(&windows.about)}) {
      QRect frame;
      QRect available;
      QTimer::singleShot(0, dialog, [dialog, &frame, &available] {
        // Not shown at all, it fits nothing.
        if (QTest::qWaitForWindowExposed(dialog)) available = dialog->screen()->availableGeometry();
        frame = dialog->frameGeometry();
        // Where no window manager draws a title bar, there is room for one all the same.
        if (frame == dialog->geometry())
          frame.setHeight(frame.height() +
                          tessaly::ui::Scaled(dialog, tessaly::ui::kTitleBarEstimate));
        dialog->close();
      });
      if (dialog == &windows.filters) {
        windows.filters.ShowCentredOver(windows.form.get());
      } else {
        windows.about.ShowModalOver(windows.form.get());
      }
      QVERIFY2(frame.width() <= available.width() && frame.height() <= available.height() &&
                   frame.left() >= available.left() && frame.right() <= available.right(),
               qPrintable(QStringLiteral("%1: %2,%3 %4x%5 in %6x%7")
                              .arg(dialog->objectName())
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(available.width())
                              .arg(available.height())));
    }
  }

  void theFitFactorKeepsWhatFitsAndShrinksWhatDoesNot_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<double>("factor");
    // 785 wide and 555 + 20 high to the bottom buttons, a title bar of 24 and borders of 2.
    QTest::newRow("roomy") << QRect(0, 0, 1280, 900) << 1.0;
    QTest::newRow("just fits") << QRect(0, 0, 789, 599) << 1.0;
    QTest::newRow("too low") << QRect(0, 0, 1280, 24 + 575 / 2) << 0.5;
    QTest::newRow("too narrow") << QRect(0, 0, 4 + 785 / 2, 900) << 0.5;
    QTest::newRow("both, height first") << QRect(0, 0, 4 + 785 / 2, 24 + 575 / 4) << 0.25;
  }

  void theFitFactorKeepsWhatFitsAndShrinksWhatDoesNot() {
    QFETCH(QRect, available);
    QFETCH(double, factor);
    tessaly::ui::ScreenNeeds needs;
    needs.layout = QSize(785, 555);
    needs.menuHeight = 20;
    needs.titleHeight = 24;
    needs.borderWidth = 2;
    QVERIFY(std::abs(tessaly::ui::FitFactor(needs, available) - factor) < 0.01);
  }
};

std::unique_ptr<QObject> NewScreenFitTest() { return std::make_unique<ScreenFitTest>(); }

#include "screen_fit_test.moc"
