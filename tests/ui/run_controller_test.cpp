// The run control under the main window, and the paths it shows, with no widget at all: the
// program links Qt Core only. A run's matches reach the list in walk order, its statuses
// reach the status line, Stop and the close command end it, a failure in the worker is
// handed on, and a run that was let go never reports into a later one.
#include "ui/run_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "private_runtime_folder.h"
#include "scan/file_info_port.h"
#include "scan/folder_walker.h"
#include "scan/search_input.h"
#include "scan/stop_signals.h"
#include "tests/engine/temp_tree.h"
#include "ui/path_text.h"
#include "ui/result_list_model.h"

using tessaly::ScanFilters;
using tessaly::ScanRequest;
using tessaly::SearchType;
using tessaly::testing::TempTree;
using tessaly::ui::ResultListModel;
using tessaly::ui::RunController;

namespace {

ScanRequest NameSearch(const std::string& folder, SearchType type = SearchType::Filename) {
  return tessaly::CaptureScanRequest(folder, "*.exe", type, "*");
}

ScanFilters SizeFilterOff() {
  ScanFilters filters;
  filters.skipBySize = false;
  return filters;
}

std::vector<std::string> Strings(const tessaly::PathList& paths) {
  std::vector<std::string> strings;
  paths.ForEach([&](std::string_view path) { strings.emplace_back(path); });
  return strings;
}

void MakeWideTree(TempTree& tree, int files) {
  for (int i = 0; i < files; ++i)
    tree.File("d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".exe");
}

// A run with the statuses it signalled and its ends.
struct WatchedRun {
  WatchedRun() {
    QObject::connect(&runs, &RunController::statusChanged,
                     [this](const QString& text) { statuses << text; });
  }
  ResultListModel list;
  RunController runs{list};
  QStringList statuses;
  QSignalSpy ended{&runs, &RunController::ended};
};

}  // namespace

class RunControllerTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    // Every test ends with no signal standing, whatever it raised.
    QVERIFY(!tessaly::IsStopRequested());
    QVERIFY(!tessaly::IsCloseRequested());
  }

  void aRunFillsTheListInWalkOrderAndSaysWhereItIs() {
    TempTree tree;
    tree.File("b.exe");
    tree.File("a.txt");
    tree.File("sub/c.exe");
    WatchedRun run;
    run.list.Append({"/left/over/from/an/earlier/run.exe"});
    run.runs.Start(NameSearch(tree.Root()), SizeFilterOff());
    QVERIFY(run.runs.IsRunning());
    QCOMPARE(run.list.Count(), std::size_t{0});
    QCOMPARE(run.statuses, QStringList{QStringLiteral("Scanning...")});
    QVERIFY(run.ended.wait(10000));

    QVERIFY(!run.runs.IsRunning());
    QCOMPARE(run.ended.count(), 1);
    QCOMPARE(run.ended.first().first().toString(), QString());
    // The folder's own files first, then its sub-folder.
    const std::vector<std::string> expected{tree.Path("b.exe"), tree.Path("sub/c.exe")};
    QVERIFY(Strings(run.list.Entries()) == expected);
    QCOMPARE(run.statuses.last(), QStringLiteral("Scan finished..."));
    QVERIFY(std::all_of(run.statuses.begin() + 1, run.statuses.end() - 1,
                        [&](const QString& s) { return s.startsWith("Scanning /"); }));
  }

  // A run that lasts many frames: its batches reach the list in walk order, each entry with
  // what it matched by, and the status line follows the walk at most every tenth of a second.
  void aLongRunFillsTheListBatchByBatchInWalkOrder() {
    TempTree tree;
    MakeWideTree(tree, 600);
    ScanRequest request = NameSearch(tree.Root(), SearchType::FilePublisher);
    request.fileInfo.publisher = [](const tessaly::platform::FileLocation& file) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return tessaly::Reading<std::string>{"Maker of " + file.path, std::nullopt};
    };
    std::vector<std::string> walkOrder;
    tessaly::ScanReports direct;
    direct.reportMatch = [&](const tessaly::Match& match) {
      walkOrder.push_back(match.path);
      return tessaly::ReportAnswer::Continue;
    };
    tessaly::ScanFolder(request, SizeFilterOff(), direct);
    QCOMPARE(walkOrder.size(), std::size_t{600});

    WatchedRun run;
    int batches = 0;
    QObject::connect(&run.list, &ResultListModel::rowsInserted, [&] { ++batches; });
    QElapsedTimer clock;
    std::vector<qint64> shownAt;
    QObject::connect(&run.runs, &RunController::statusChanged,
                     [&](const QString&) { shownAt.push_back(clock.elapsed()); });
    clock.start();
    run.runs.Start(request, SizeFilterOff());
    QVERIFY(run.ended.wait(20000));

    QVERIFY2(batches > 1, qPrintable(QString::number(batches)));
    QVERIFY(Strings(run.list.Entries()) == walkOrder);
    const int matched = ResultListModel::kMatchedColumn;
    for (int row = 0; row < run.list.rowCount(); ++row) {
      QCOMPARE(run.list.index(row, matched).data().toString(),
               QString::fromStdString("Maker of " + walkOrder[static_cast<std::size_t>(row)]));
    }
    // "Scanning...", the walk's texts, the walk's last text as the worker ends, and
    // "Scan finished...": the walk's texts came a tenth of a second or more apart.
    QVERIFY2(run.statuses.size() >= 4, qPrintable(run.statuses.join(" | ")));
    for (std::size_t i = 1; i + 2 < shownAt.size(); ++i)
      QVERIFY2(shownAt[i] - shownAt[i - 1] >= 100, qPrintable(run.statuses.join(" | ")));
  }

  // A batch of a search by name brings its paths alone; entries before the first candidate
  // show none, and removing an entry keeps every other with its own.
  void batchesWithoutCandidatesKeepEachEntryWithItsOwn() {
    ResultListModel list;
    list.SetMatchedByName(false);
    list.Append({"/a/one", "/a/two"});
    list.Append({"/b/three"}, {}, {"THREE"});
    list.Append({"/c/four"});
    const auto matched = [&list] {
      QStringList shown;
      for (int row = 0; row < list.rowCount(); ++row)
        shown << list.index(row, ResultListModel::kMatchedColumn).data().toString();
      return shown;
    };
    QCOMPARE(matched(), (QStringList{"", "", "THREE", ""}));
    list.Remove(0);
    list.Remove(2);
    QCOMPARE(matched(), (QStringList{"", "THREE"}));
    QVERIFY(Strings(list.Entries()) == (std::vector<std::string>{"/a/two", "/b/three"}));
    list.sort(ResultListModel::kMatchedColumn, Qt::DescendingOrder);
    QCOMPARE(list.EntryAt(0), std::string("/b/three"));
    // No file: no size, however the rows are sorted.
    list.sort(ResultListModel::kSizeColumn);
    QCOMPARE(list.index(0, ResultListModel::kSizeColumn).data().toString(), QString());
  }

  void stopEndsTheRunAndHoldsTheSignalUntilTheNextStart() {
    TempTree tree;
    MakeWideTree(tree, 3000);
    WatchedRun run;
    run.runs.Start(NameSearch(tree.Root()), SizeFilterOff());
    run.runs.RaiseStop();
    run.runs.RaiseStop();  // one signal, one handle
    QVERIFY(tessaly::IsStopRequested());
    QVERIFY(run.ended.wait(10000));
    QCOMPARE(run.statuses.last(), QStringLiteral("Scan stopped..."));
    QVERIFY(tessaly::IsStopRequested());

    run.runs.Start(NameSearch(tree.Root()), SizeFilterOff());
    QVERIFY(!tessaly::IsStopRequested());
    QVERIFY(run.ended.wait(20000));
    QCOMPARE(run.statuses.last(), QStringLiteral("Scan finished..."));
    QCOMPARE(run.list.Count(), std::size_t{3000});
  }

  void theCloseCommandEndsTheRunAtItsNextFrame() {
    TempTree tree;
    MakeWideTree(tree, 3000);
    {
      WatchedRun run;
      run.runs.Start(NameSearch(tree.Root()), SizeFilterOff());
      run.runs.RaiseClose();
      QVERIFY(tessaly::IsCloseRequested());
      QVERIFY(run.ended.wait(10000));
      QCOMPARE(run.statuses.last(), QStringLiteral("Scan finished..."));
      QVERIFY(!tessaly::IsStopRequested());
    }
    // The signal goes with the controller.
    QVERIFY(!tessaly::IsCloseRequested());
  }

  void aFailureInTheWorkerIsHandedOnWithTheEnd() {
    TempTree tree;
    tree.File("a.exe", "a");
    ScanRequest failing = NameSearch(tree.Root(), SearchType::MD5);
    failing.fileInfo.digests =
        [](const tessaly::platform::FileLocation&, tessaly::DigestSet,
           std::stop_token) -> tessaly::Reading<std::optional<tessaly::DigestTexts>> {
      throw std::runtime_error("the disk went away");
    };
    WatchedRun run;
    run.runs.Start(failing, SizeFilterOff());
    const bool ended = run.ended.wait(10000);
    QVERIFY(ended);
    QCOMPARE(run.statuses.last(), QStringLiteral("Scan finished..."));
    QCOMPARE(run.ended.first().first().toString(), QStringLiteral("the disk went away"));
  }

  void aRunThatWasLetGoNeverReportsIntoTheNextOne() {
    TempTree big;
    MakeWideTree(big, 6000);
    TempTree small;
    small.File("one.exe");
    small.File("two.exe");
    WatchedRun run;
    run.runs.Start(NameSearch(big.Root()), SizeFilterOff());
    run.runs.Finish();  // before the first frame: the worker is still walking
    QCOMPARE(run.ended.count(), 1);
    QVERIFY(!run.runs.IsRunning());

    run.statuses.clear();
    run.runs.Start(NameSearch(small.Root()), SizeFilterOff());
    QVERIFY(run.ended.wait(10000));
    QTest::qWait(200);  // a stale worker would have reported by now
    std::vector<std::string> entries = Strings(run.list.Entries());
    std::sort(entries.begin(), entries.end());
    const std::vector<std::string> expected{small.Path("one.exe"), small.Path("two.exe")};
    QVERIFY(entries == expected);
    for (const QString& status : run.statuses)
      QVERIFY2(!status.contains(QString::fromStdString(big.Root())), qPrintable(status));
    QCOMPARE(run.ended.count(), 2);
  }

  void aControllerDestroyedDuringARunLetsTheWorkerGo() {
    TempTree tree;
    MakeWideTree(tree, 3000);
    auto list = std::make_unique<ResultListModel>();
    auto runs = std::make_unique<RunController>(*list);
    runs->Start(NameSearch(tree.Root()), SizeFilterOff());
    runs.reset();  // does not wait for the walk
    QTest::qWait(100);
    QCOMPARE(list->Count(), std::size_t{0});
  }
};

class PathTextTest : public QObject {
  Q_OBJECT
 private slots:
  void pathsShowAsTextAndComeBackAsTheSameBytes_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("/home/user/setup.exe")
                           << QStringLiteral("/home/user/setup.exe");
    QTest::newRow("umlauts") << QByteArray(
                                    "/tmp/\xC3\x9Cn\xC3\xAF"
                                    "c\xC3\xB6"
                                    "d\xC3\xA9.exe")
                             << QStringLiteral("/tmp/\u00DCn\u00EFc\u00F6d\u00E9.exe");
    QTest::newRow("beyond the first plane")
        << QByteArray("/tmp/\xF0\x9F\x98\x80.exe") << QStringLiteral("/tmp/\U0001F600.exe");
    // A Windows name may hold a lone surrogate; it stays one, so the name still opens.
    QTest::newRow("lone surrogate")
        << QByteArray(
               "C:\\a\xED\xA0\x80"
               "b.exe")
        << QStringLiteral("C:\\a") + QChar(0xD800) + QStringLiteral("b.exe");
  }
  void pathsShowAsTextAndComeBackAsTheSameBytes() {
    QFETCH(QByteArray, path);
    QFETCH(QString, shown);
    const QString text = tessaly::ui::PathText(path.toStdString());
    QCOMPARE(text, shown);
    QCOMPARE(QByteArray::fromStdString(tessaly::ui::PathBytes(text)), path);
  }

  void bytesThatAreNoTextShowAsReplacementCharacters() {
    QCOMPARE(tessaly::ui::PathText("/tmp/\xFF.exe"), QStringLiteral("/tmp/\uFFFD.exe"));
  }
};

// Widgets are not linked, so the program has its own start: a private runtime folder keeps
// the stop and close signals it raises away from every other test.
int main(int argc, char** argv) {
  tessaly::testing::PrivateRuntimeFolder runtime;
  QCoreApplication app(argc, argv);
  RunControllerTest runControl;
  PathTextTest pathText;
  const int failed = QTest::qExec(&runControl, argc, argv) + QTest::qExec(&pathText, argc, argv);
  return failed == 0 ? 0 : 1;
}

#include "run_controller_test.moc"
