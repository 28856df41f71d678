// Runs the window tests on the offscreen platform. Every test process gets a private runtime
// folder, so the stop and close signals one test raises never reach a test running beside
// it. The first argument picks one test class; the rest go to Qt Test.

#include <QApplication>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "private_runtime_folder.h"
#include "ui/program_start.h"
#include "ui_test_support.h"

std::unique_ptr<QObject> NewMainWindowTest();
std::unique_ptr<QObject> NewRunControlTest();
std::unique_ptr<QObject> NewExportTest();
std::unique_ptr<QObject> NewFiltersDialogTest();
std::unique_ptr<QObject> NewResultRowsTest();
std::unique_ptr<QObject> NewScreenFitTest();

namespace tessaly::testing {

bool SearchAndWait(ui::MainWindow& form, int timeoutMs) {
  QSignalSpy ended(&form, &ui::MainWindow::runEnded);
  Named<QPushButton>(form, "btnSearch")->click();
  return ended.count() > 0 || ended.wait(timeoutMs);
}

std::vector<std::string> Entries(ui::MainWindow& form) {
  std::vector<std::string> entries;
  form.ResultList().Entries().ForEach([&](std::string_view path) { entries.emplace_back(path); });
  return entries;
}

}  // namespace tessaly::testing

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tessaly::testing::PrivateRuntimeFolder runtime;

  QApplication app(argc, argv);
  tessaly::ui::PrepareApplication();

  const std::map<std::string, std::function<std::unique_ptr<QObject>()>> classes = {
      {"main_window", NewMainWindowTest}, {"run_control", NewRunControlTest},
      {"export", NewExportTest},          {"filters_dialog", NewFiltersDialogTest},
      {"result_rows", NewResultRowsTest}, {"screen_fit", NewScreenFitTest},
  };
  int failed = 0;
  std::vector<char*> rest{argv[0]};
  std::string only;
  if (argc > 1 && classes.count(argv[1])) {
    only = argv[1];
    rest.insert(rest.end(), argv + 2, argv + argc);
  } else {
    rest.insert(rest.end(), argv + 1, argv + argc);
  }
  for (const auto& [name, make] : classes) {
    if (!only.empty() && name != only) continue;
    std::unique_ptr<QObject> test = make();
    failed += QTest::qExec(test.get(), static_cast<int>(rest.size()), rest.data());
  }
  return failed == 0 ? 0 : 1;
}
