// The start of every window test program: the offscreen platform unless another was asked
// for, and a private runtime folder so the stop and close signals of one test never reach
// another.
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <QTest>

#include "private_runtime_folder.h"

namespace tessaly::testing {

template <typename Test>
int RunUiTest(int argc, char** argv) {
  if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  PrivateRuntimeFolder runtime;
  QApplication app(argc, argv);
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace tessaly::testing

#define TESSALY_UI_TEST_MAIN(Test) \
  int main(int argc, char** argv) { return tessaly::testing::RunUiTest<Test>(argc, argv); }
