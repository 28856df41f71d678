/*
 * Decides from the arguments whether the program has a text to print or goes on to its window,
 * which an empty optional stands for. The text is only built here; printing it is the caller's
 * part.
 */
#include "ui/command_line_answer.h"

#include <string_view>

#include "tessaly_version.h"

namespace tessaly::ui {

namespace {
constexpr std::string_view kProgramName = "quillmoor-tessaly";

std::string HelpText() {
  std::string text;
  text += "Usage: ";
  text += kProgramName;
  text +=
      " [--help | --version]\n"
      "Opens a window in which a folder tree is searched for files by name, digest,\n"
      "publisher or description. Every setting is made in the window and its filters\n"
      "dialog; quillmoor-tessaly-cli runs the same search without a window.\n"
      "\n"
      "  --help     print this help and exit\n"
      "  --version  print the version and exit\n";
  return text;
}
}  // namespace

std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv) {
  // The first of the two asked for wins, as a reader of "--version --help" would expect.
  for (int index = 1; index < argc; ++index) {
    // An argument that matches nothing is passed over, so "-style fusion --version" still gets the
    // version.
    const std::string_view argument = argv[index];
    // What follows "--" is not read as an option: "-- --help" gets no answer.
    if (argument == "--") return std::nullopt;
    if (argument == "--version") return std::string(kProgramName) + " " + kVersion + "\n";
    if (argument == "--help" || argument == "-h") return HelpText();
  }
  return std::nullopt;
}

}  // namespace tessaly::ui
