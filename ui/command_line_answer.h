// The two questions a packaged program is expected to answer without opening a window:
// --version and --help. Everything else on the command line is left to Qt, which takes its
// own options (-platform, -style, ...).
#pragma once

#include <optional>
#include <string>

namespace tessaly::ui {

// The text to print on standard output before exiting with status 0, when the command
// line asks for the version or for help; nothing when the window is to open.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv);

}  // namespace tessaly::ui
