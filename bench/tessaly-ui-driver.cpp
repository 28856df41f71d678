// Drives the real main window for the benchmarks and the screenshot script:
//   tessaly-ui-driver scan FOLDER [TYPE]  sets the folder, mask "*", search string "*", size
//                                      filter off, the search type (an index of the list,
//                                      default 0, the file name), presses Search, waits for
//                                      the run's end; prints "seconds entries resident
//                                      status", resident the memory in KiB with the list full
//   tessaly-ui-driver memory COUNT    puts COUNT entries into the Result list, shows it, and
//                                      prints the resident memory in KiB
//   tessaly-ui-driver show-filters    shows the main window and opens the filters dialog
//   tessaly-ui-driver show-about      shows the main window and opens the about dialog
//   tessaly-ui-driver show-menu FOLDER  searches FOLDER, selects the first entry and opens
//                                      the Result list's context menu on it
//   tessaly-ui-driver show-message    Search with a folder that does not exist: its error box
//   tessaly-ui-driver show-entry-command COMMAND FOLDER  searches FOLDER, selects the first
//                                      entry and runs the context menu's COMMAND (an item's
//                                      name, such as DeleteFile1) on it
//   tessaly-ui-driver show-system-file-question  the question Delete File asks about a file
//                                      the system protects, as the program shows it
//   tessaly-ui-driver show-unreadable FOLDER  searches FOLDER and opens the list of what
//                                      could not be read, as a click on the status line does
//   tessaly-ui-driver show-size-message  types -7 into the filters dialog's size field and
//                                      closes the dialog: the message that puts it back
//   tessaly-ui-driver show-delete-failure FOLDER  searches FOLDER, runs Delete File on the
//                                      first entry and answers Yes to its question: run by a
//                                      user who may not delete it, the message that says why
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "results/path_list.h"
#include "ui/message_texts.h"
#include "ui/named_widget.h"
#include "ui/program_start.h"
#include "ui/result_list_view.h"
#include "ui/size_spin_edit.h"

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

int Usage() {
  std::fputs(
      "usage: tessaly-ui-driver scan[-default-filters] FOLDER [TYPE] | memory COUNT | show-filters "
      "| show-about |"
      " show-results FOLDER | show-message | show-menu FOLDER | show-entry-command COMMAND FOLDER"
      " | show-system-file-question | show-unreadable FOLDER | show-size-message"
      " | show-delete-failure FOLDER\n",
      stderr);
  return 2;
}

}  // namespace

using tessaly::ui::Named;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return Usage();
  tessaly::ui::PrepareApplication();
  tessaly::ui::ProgramWindows windows;
  tessaly::ui::MainWindow& form = windows.main;
  tessaly::ui::FiltersDialog& filters = windows.filters;
  form.show();
  const std::string mode = argv[1];

  // "scan" with the size filter off, "scan-default-filters" with the filters as they open.
  if ((mode == "scan" || mode == "scan-default-filters") && (argc == 3 || argc == 4)) {
    if (mode == "scan") Named<QCheckBox>(filters, "cbSkipByFileSize")->setChecked(false);
    if (argc == 4) Named<QComboBox>(form, "cb")->setCurrentIndex(std::atoi(argv[3]));
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*"));
    Named<QLineEdit>(form, "edSearchString")->setText(QStringLiteral("*"));
    Named<QLineEdit>(form, "edPath")->setText(QFile::decodeName(argv[2]));
    QElapsedTimer clock;
    QObject::connect(&form, &tessaly::ui::MainWindow::runEnded, &app, [&] {
      std::printf("%.3f %zu %ld %s\n", clock.nsecsElapsed() / 1e9, form.ResultList().Count(),
                  ResidentKiB(), Named<QLineEdit>(form, "StatusEdit")->text().toUtf8().constData());
      app.exit(0);
    });
    QTimer::singleShot(0, &form, [&] {
      clock.start();
      Named<QPushButton>(form, "btnSearch")->click();
    });
    return app.exec();
  }

  if (mode == "memory" && argc == 3) {
    const std::size_t count = std::strtoull(argv[2], nullptr, 10);
    const long before = ResidentKiB();
    // Paths of the length a real tree gives (a few folders deep and a file name) in walk
    // order, a folder's files one after another (60 to a folder, as in the benchmark tree),
    // added in batches the size a fast run hands over in one frame.
    tessaly::PathList batch;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t folder = i / 60;
      batch.Append("/home/user/Documents/Projects/report_" + std::to_string(folder % 5000) +
                   "/Tool_" + std::to_string(folder / 5000) + "/setup-" + std::to_string(i) +
                   ".exe");
      if (batch.Count() == 16384 || i + 1 == count) {
        form.ResultList().Append(batch);
        batch.ClearKeepingRoom();
      }
    }
    QTimer::singleShot(200, &app, [&] {
      std::printf("%ld %ld %zu\n", before, ResidentKiB(), form.ResultList().Count());
      app.exit(0);
    });
    return app.exec();
  }

  if (mode == "show-filters") {
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnFilters")->click(); });
    return app.exec();
  }

  if (mode == "show-about") {
    QTimer::singleShot(300, &form, [&] { Named<QAction>(form, "About1")->trigger(); });
    return app.exec();
  }

  if (mode == "show-results" && argc == 3) {
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*"));
    Named<QLineEdit>(form, "edPath")->setText(QFile::decodeName(argv[2]));
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnSearch")->click(); });
    return app.exec();
  }

  if (mode == "show-message") {
    // A folder that does not exist: Search answers with its error box.
    Named<QLineEdit>(form, "edPath")->setText(QStringLiteral("/no/such/folder"));
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnSearch")->click(); });
    return app.exec();
  }

  if (mode == "show-system-file-question") {
    // Asked directly: reaching it through Delete File would need a file the system protects,
    // which a wrong answer would delete.
    QTimer::singleShot(300, &form, [&] {
      windows.messages.Show(QString::fromLatin1(tessaly::ui::kSystemFileQuestion),
                            tessaly::ui::MessageIcon::Information,
                            tessaly::ui::MessageButtons::YesNo);
    });
    return app.exec();
  }

  if (mode == "show-entry-command" && argc == 4) {
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*"));
    Named<QLineEdit>(form, "edPath")->setText(QFile::decodeName(argv[3]));
    const std::string command = argv[2];
    QObject::connect(&form, &tessaly::ui::MainWindow::runEnded, &form, [&form, command] {
      Named<tessaly::ui::ResultListView>(form, "Lv")
          ->setCurrentIndex(form.ResultList().index(0, 0));
      Named<QAction>(form, command.c_str())->trigger();
    });
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnSearch")->click(); });
    return app.exec();
  }

  if (mode == "show-delete-failure" && argc == 3) {
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*"));
    Named<QLineEdit>(form, "edPath")->setText(QFile::decodeName(argv[2]));
    // The question is a modal box with a loop of its own, so it is answered from a timer that
    // fires inside that loop; only the question is answered, the failure stays on screen.
    auto* answer = new QTimer(&form);
    QObject::connect(answer, &QTimer::timeout, &form, [answer] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible() || box->button(QMessageBox::Yes) == nullptr ||
            !box->text().simplified().startsWith(QStringLiteral("Are you sure"))) {
          continue;
        }
        answer->stop();
        box->button(QMessageBox::Yes)->click();
        return;
      }
    });
    QObject::connect(&form, &tessaly::ui::MainWindow::runEnded, &form, [&form, answer] {
      Named<tessaly::ui::ResultListView>(form, "Lv")
          ->setCurrentIndex(form.ResultList().index(0, 0));
      answer->start(100);
      Named<QAction>(form, "DeleteFile1")->trigger();
    });
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnSearch")->click(); });
    return app.exec();
  }

  if (mode == "show-menu" && argc == 3) {
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*"));
    Named<QLineEdit>(form, "edPath")->setText(QFile::decodeName(argv[2]));
    QObject::connect(&form, &tessaly::ui::MainWindow::runEnded, &form, [&] {
      const QModelIndex first = form.ResultList().index(0, 0);
      Named<tessaly::ui::ResultListView>(form, "Lv")->setCurrentIndex(first);
      const QPoint at = Named<tessaly::ui::ResultListView>(form, "Lv")->visualRect(first).center();
      emit Named<tessaly::ui::ResultListView>(form, "Lv")->customContextMenuRequested(at);
    });
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnSearch")->click(); });
    return app.exec();
  }
  if (mode == "show-unreadable" && argc == 3) {
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*"));
    Named<QLineEdit>(form, "edPath")->setText(QFile::decodeName(argv[2]));
    QObject::connect(&form, &tessaly::ui::MainWindow::runEnded, &form,
                     [&form] { form.ShowUnreadable(); });
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnSearch")->click(); });
    return app.exec();
  }

  if (mode == "show-size-message") {
    // The dialog runs its own loop once open, so the typing and the closing come from a
    // timer that fires inside it.
    QTimer::singleShot(600, &filters, [&] {
      Named<tessaly::ui::SizeSpinEdit>(filters, "SpinEdit1")->setText(QStringLiteral("-7"));
      filters.close();
    });
    QTimer::singleShot(300, &form, [&] { Named<QPushButton>(form, "btnFilters")->click(); });
    return app.exec();
  }
  return Usage();
}
