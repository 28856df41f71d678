#include "cli/cli_options.h"

#include "scan/size_limit_text.h"

namespace tessaly::cli {

namespace {

bool ReadSearchType(const std::string& name, SearchType& type) {
  static const std::pair<const char*, SearchType> kNames[] = {
      {"filename", SearchType::Filename},     {"md5", SearchType::MD5},
      {"sha1", SearchType::SHA1},             {"publisher", SearchType::FilePublisher},
      {"description", SearchType::FileDescription},
  };
  for (const auto& [text, value] : kNames) {
    if (name == text) {
      type = value;
      return true;
    }
  }
  return false;
}

// A whole number from 0 to 999, digits only.
bool ReadThreadCount(const std::string& text, int& count) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  count = value;
  return true;
}

}  // namespace

std::string UsageText() {
  return "Usage: quillmoor-tessaly-cli [options] FOLDER\n"
         "Lists the files under FOLDER whose name, digest or version information matches.\n"
         "\n"
         "  --mask MASK          file mask (default \"*.exe\")\n"
         "  --type TYPE          filename | md5 | sha1 | publisher | description\n"
         "                       (default filename)\n"
         "  --string PATTERN     search string with wildcards (default \"*\")\n"
         "  --no-recursive       only the folder's own files\n"
         "  --skip-hidden        skip files marked as hidden\n"
         "  --skip-system        skip files marked as system files\n"
         "  --no-size-limit      turn the size filter off\n"
         "  --max-size-mb N      skip files bigger than N MBs (default 25)\n"
         "  --threads N          workers that read files for digest and version\n"
         "                       searches: 0 one per core (default, at most 8),\n"
         "                       1 none; the results and their order stay the same\n"
         "  --candidate          print \"CANDIDATE<TAB>PATH\" instead of the path\n"
         "  --export FILE        afterwards append the list to FILE as a log\n"
         "  -0, --null           end each printed path with NUL instead of a newline\n"
         "  --quiet              no live status line\n"
         "  --help, --version\n"
         "\n"
         "Exit status: 0 when something matched, 1 when nothing did, 2 on an input error.\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CliOptions& options = result.options;
  bool folderSeen = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        result.error = "option " + argument + " needs a value";
        return false;
      }
      out = arguments[++i];
      return true;
    };
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      std::string text;
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--mask") {
        if (!value(options.fileMask)) return result;
      } else if (argument == "--type") {
        if (!value(text)) return result;
        if (!ReadSearchType(text, options.type)) {
          result.error = "unknown search type '" + text +
                         "' (filename, md5, sha1, publisher or description)";
          return result;
        }
      } else if (argument == "--string") {
        if (!value(options.searchString)) return result;
      } else if (argument == "--no-recursive") {
        options.filters.Recursive = false;
      } else if (argument == "--skip-hidden") {
        options.filters.SkipHidden = true;
      } else if (argument == "--skip-system") {
        options.filters.SkipSystem = true;
      } else if (argument == "--no-size-limit") {
        options.filters.SkipBySize = false;
      } else if (argument == "--max-size-mb") {
        if (!value(text)) return result;
        options.filters.MaxSizeMB = ReadSizeLimitText(text);
      } else if (argument == "--threads") {
        if (!value(text)) return result;
        if (!ReadThreadCount(text, options.threads)) {
          result.error = "option --threads needs a whole number (0 for one per core)";
          return result;
        }
      } else if (argument == "--candidate") {
        options.printCandidate = true;
      } else if (argument == "--export") {
        if (!value(options.exportFile)) return result;
        if (options.exportFile.empty()) {
          result.error = "option --export needs a file name";
          return result;
        }
      } else if (argument == "-0" || argument == "--null") {
        options.nullTerminated = true;
      } else if (argument == "--quiet") {
        options.quiet = true;
      } else if (argument == "--help" || argument == "-h") {
        options.showHelp = true;
      } else if (argument == "--version") {
        options.showVersion = true;
      } else {
        result.error = "unknown option " + argument;
        return result;
      }
      continue;
    }
    if (folderSeen) {
      result.error = "only one FOLDER may be given";
      return result;
    }
    options.folder = argument;
    folderSeen = true;
  }
  if (!folderSeen && !options.showHelp && !options.showVersion) {
    result.error = "no FOLDER given";
  }
  return result;
}

}  // namespace tessaly::cli
