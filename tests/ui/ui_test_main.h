// The start of every window test program: the offscreen platform unless another was asked
// for, and a private runtime folder so the stop and close signals of one test never reach
// another.
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <string>

namespace tessaly::testing {

template <typename Test>
int RunUiTest(int argc, char** argv) {
  if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string runtime =
      (std::filesystem::temp_directory_path() / "tessaly-ui-test-XXXXXX").string();
  if (mkdtemp(runtime.data()) != nullptr) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    Test test;
    result = QTest::qExec(&test, argc, argv);
  }
  std::error_code ignored;
  std::filesystem::remove_all(runtime, ignored);
  return result;
}

}  // namespace tessaly::testing

#define TESSALY_UI_TEST_MAIN(Test) \
  int main(int argc, char** argv) { return tessaly::testing::RunUiTest<Test>(argc, argv); }
