#include "cli/messages.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tessaly::cli {

void SayError(const std::string& message) {
  std::fprintf(stderr, "quillmoor-tessaly-cli: %s\n", message.c_str());
}

std::string FolderMissingReason(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path(
      std::u8string(reinterpret_cast<const char8_t*>(folder.data()), folder.size()));
  const auto status = std::filesystem::status(path, error);
  if (error) return error.message();
  if (!std::filesystem::exists(status))
    return std::make_error_code(std::errc::no_such_file_or_directory).message();
  return std::make_error_code(std::errc::not_a_directory).message();
}

void TellWhatTheListPassedOver(const std::string& list, const ListReadingCounts& counts) {
  const auto n = [](std::size_t value) { return std::to_string(value); };
  if (counts.typedRowsSkipped != 0) {
    SayError(list + ": read " + n(counts.typedRowsRead) + " rows of file digests, passed over " +
             n(counts.typedRowsSkipped) + " rows of other kinds");
  }
  if (counts.termsSkipped != 0) {
    SayError(list + ": passed over " + n(counts.termsSkipped) +
             " comparisons of file hashes that cannot be looked for");
  }
  for (const std::string& indicator : counts.indicatorsWithoutTerm) {
    SayError(list + ": indicator " + indicator +
             " has no file hash that can be looked for; its files are not looked for");
  }
  if (counts.indicatorsSkipped != 0) {
    SayError(list + ": passed over " + n(counts.indicatorsSkipped) +
             " indicators without a file hash");
  }
}

std::string AsWarning(const std::string& message) {
  const std::size_t file = message.find(':');
  const std::size_t line = file == std::string::npos ? file : message.find(": ", file + 1);
  if (line == std::string::npos) return "warning: " + message;
  return message.substr(0, line + 2) + "warning: " + message.substr(line + 2);
}

}  // namespace tessaly::cli
