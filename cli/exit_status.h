// The exit status of quillmoor-tessaly-cli, as scripts read it.
#pragma once

namespace tessaly::cli {

struct ExitStatus {
  static constexpr int kMatched = 0;         // at least one file matched
  static constexpr int kNothingMatched = 1;  // the walk ended and nothing matched
  static constexpr int kError = 2;           // input, output or export failed
  static constexpr int kInterrupted = 130;   // Ctrl+C ended the walk (128 + SIGINT)
};

}  // namespace tessaly::cli
