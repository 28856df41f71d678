// Every test process gets a private runtime folder of its own, so the stop and close signals
// one test raises never reach a test running beside it. (On Windows the signals are named
// objects of the session: there the tests of one build run one process at a time.)
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <stdlib.h>
#endif

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
#ifndef _WIN32
  std::string runtime = (std::filesystem::temp_directory_path() / "tessaly-test-XXXXXX").string();
  if (mkdtemp(runtime.data()) != nullptr) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#ifndef _WIN32
  std::error_code ignored;
  std::filesystem::remove_all(runtime, ignored);
#endif
  return result;
}
