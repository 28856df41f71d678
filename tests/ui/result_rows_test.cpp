// The Result list's rows at the screen's dpi: run once at 96 dpi and once on a screen of
// 144 dpi, since the dpi is fixed for the life of a process. TESSALY_TEST_DPI names the dpi
// that the test's environment gave the screen.
#include <QTest>
#include <cmath>
#include <map>

#include "ui_test_support.h"

using tessaly::testing::Windows;
using tessaly::ui::Named;
using tessaly::ui::ResultListView;

class ResultRowsTest : public QObject {
  Q_OBJECT
 private slots:
  // Rows of 17 pixels at 96 dpi leave room under the text for underscores and above it for
  // the dots of capital umlauts; the grid line takes only the row's last pixel row.
  void rowsAreSeventeenPixelsAt96DpiAndGrowWithTheDpi() {
    const int dpi = qEnvironmentVariableIntValue("TESSALY_TEST_DPI");
    const std::map<int, int> rowHeightAtDpi{{96, 17}, {144, 26}};
    QVERIFY2(rowHeightAtDpi.count(dpi), "run at 96 or 144 dpi");
    Windows windows;
    auto& form = *windows.form;
    auto* list = Named<ResultListView>(form, "Lv");
    // Qt either scales the whole window by the screen's pixel ratio, or leaves it at 1 and
    // reports the dpi to the layout; in both cases a row covers the same screen pixels.
    const qreal ratio = list->devicePixelRatioF();
    QCOMPARE(qRound(list->logicalDpiY() * ratio), dpi);
    form.ResultList().Append({"/tmp/zero_inside.exe", "/tmp/\u00dcn\u00efc\u00f6d\u00e9.exe"});
    for (int row = 0; row < 2; ++row) {
      const QRect shown = list->visualRect(form.ResultList().index(row, 0));
      QCOMPARE(qRound(shown.height() * ratio), rowHeightAtDpi.at(dpi));
      // The font's full height, accents and descenders included, fits above the grid line.
      QVERIFY(list->fontMetrics().height() <= shown.height() - 1);
    }
  }
};

std::unique_ptr<QObject> NewResultRowsTest() { return std::make_unique<ResultRowsTest>(); }

#include "result_rows_test.moc"
