/*
 * Turns the program's arguments into search options, or into a text to show instead: help, version
 * or an error. ParseCommandLine registers the options with CLI11 group by group, and their
 * callbacks write straight into the options inside the result it returns. A value that a callback
 * refuses is thrown as a CLI::ValidationError and comes back as the result's error. Rules between
 * several options are checked after the parse, since options may come in any order. Only then are
 * the search type, mask and size limit adjusted to what was asked, because the checks need the
 * type as it was given.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <utility>

#include "cli/filter_options.h"
#include "scan/size_limit_text.h"
#include "tessaly_version.h"

namespace tessaly::cli {

namespace {

// Used for the usage line and the version text. The help's footer spells the same name out as a
// literal, so a rename has to change both.
constexpr char kProgramName[] = "quillmoor-tessaly-cli";

// The help's sections; an option joins one by its group name.
constexpr char kSearchGroup[] = "Search";
constexpr char kFilterGroup[] = "Filters";
constexpr char kOutputGroup[] = "Output";
constexpr char kPerformanceGroup[] = "Performance";

// Joins the names from the shared table with ", ", so the help text and the error for an unknown
// type offer the same choices.
std::string SearchTypeNameList() {
  std::string list;
  for (const SearchTypeRow& row : SearchTypeRows()) {
    // A row without a name cannot be chosen here, and appending its null pointer to the string
    // would be undefined.
    if (!row.commandLineName) continue;
    if (!list.empty()) list += ", ";
    list += row.commandLineName;
  }
  return list;
}

// Runs inside the parse, so the exception ends it and its text reaches the user as the result's
// error.
SearchType ReadSearchType(const std::string& name) {
  if (const SearchTypeRow* row = SearchTypeNamed(name)) return row->type;
  throw CLI::ValidationError("unknown search type '" + name + "' (" + SearchTypeNameList() + ")");
}

// Casts each index to the enum, which relies on the outcomes being numbered from 0 to
// kSignatureStatusCount - 1 without gaps.
std::string SignatureStatusNameList() {
  std::string list;
  for (int i = 0; i < kSignatureStatusCount; ++i) {
    if (!list.empty()) list += ", ";
    list += SignatureStatusName(static_cast<SignatureStatus>(i));
  }
  return list;
}

// Outcomes separated by commas, each named once or more.
SignatureStatusSet ReadSignatureStatuses(const std::string& text) {
  // For "a,b" the first round finds the comma at 1, takes "a" and moves begin to 2; the second
  // finds no comma, takes "b" and returns. A doubled or trailing comma, or an empty text, hands an
  // empty name to ParseSignatureStatus.
  SignatureStatusSet set;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find(',', begin);
    // Without a further comma, npos is passed as the length too, and substr then takes everything
    // up to the end.
    const std::string name = text.substr(begin, end == std::string::npos ? end : end - begin);
    const std::optional<SignatureStatus> status = ParseSignatureStatus(name);
    if (!status) {
      throw CLI::ValidationError("unknown signature outcome '" + name + "' (" +
                                 SignatureStatusNameList() + ")");
    }
    set.Add(*status);
    if (end == std::string::npos) return set;
    begin = end + 1;
  }
}

// An option that names a file; an empty name is refused, since no file has it.
CLI::Option* AddFileOption(CLI::App& app, const std::string& name, std::string& file,
                           const std::string& description) {
  // The callback runs long after this function has returned, so it holds its own copy of the name
  // but a reference to the target, which must live until the parse is over. The option is returned
  // so the caller can put it into a group.
  return app
      .add_option_function<std::string>(
          name,
          [name, &file](const std::string& given) {
            if (given.empty()) throw CLI::ValidationError("option " + name + " needs a file name");
            file = given;
          },
          description)
      ->type_name("FILE");
}

// The callbacks keep references to options, which therefore must neither move nor die before the
// parse ends.
void DefineSearchOptions(CLI::App& app, CliOptions& options) {
  // The empty type name keeps CLI11 from printing a value type beside FOLDER in the help.
  app.add_option("FOLDER", options.folder, "the folder to search, with its sub-folders")
      ->type_name("")
      ->required();
  app.add_option("--mask", options.fileMask, "file mask: which file names are looked at")
      ->type_name("MASK")
      ->capture_default_str()
      ->group(kSearchGroup);
  app.add_option_function<std::string>(
         "--type", [&options](const std::string& name) { options.type = ReadSearchType(name); },
         "what is compared: " + SearchTypeNameList() + " (default filename)")
      ->type_name("TYPE")
      ->group(kSearchGroup);
  app.add_option("--string", options.searchString, "search string, with the wildcards * ? [ ]")
      ->type_name("PATTERN")
      ->capture_default_str()
      ->group(kSearchGroup);
  // Only the file name is stored here. Whether --type or --string stands beside it can be told
  // only once the whole command line has been read.
  AddFileOption(
      app, "--digest-list", options.digestListFile,
      "the files whose MD5, SHA-1 or SHA-256 is in FILE (\"-\" standard input): checksum "
      "tools' output, BSD tags, hashdeep, digest;description, CSV with a header, STIX 2.1; "
      "looks at every file of any size, hidden folders included, unless --mask, "
      "--max-size-mb or --skip-hidden say otherwise; not with --type or --string")
      ->group(kSearchGroup);
  // Extra values are turned off so that one --yara takes one argument. Otherwise a vector option
  // would go on taking arguments, and in "--yara rules.yar /home" the folder would be read as a
  // second rules file.
  app.add_option_function<std::vector<std::string>>(
         "--yara",
         [&options](const std::vector<std::string>& given) {
           // All names are looked at before the list is stored, so one empty name refuses the
           // option as a whole.
           for (const std::string& rules : given) {
             if (rules.empty()) throw CLI::ValidationError("option --yara needs a rules file name");
           }
           options.rulesFiles = given;
         },
         "YARA rules: a source file, a folder of .yar/.yara files (each its own namespace) or a "
         "compiled rules file; may be given again. Alone, the files a rule named like --string "
         "matches (--type yara); with --digest-list, every file is scanned too and listed when "
         "either matches")
      ->type_name("RULES")
      ->allow_extra_args(false)
      ->group(kSearchGroup);
  app.add_option_function<std::string>(
         "--yara-timeout",
         [&options](const std::string& text) {
           // At most five digits reach std::stoi, so it can neither overflow nor meet a sign, a
           // space or a unit. "99999" passes this test and fails the range test after it; "000060"
           // is refused for its length although its value would fit.
           const bool digitsOnly =
               !text.empty() && text.size() <= 5 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
           if (!digitsOnly || std::stoi(text) < 1 || std::stoi(text) > 86400) {
             throw CLI::ValidationError("option --yara-timeout takes 1 to 86400 seconds, not '" +
                                        text + "'");
           }
           options.rulesTimeoutSeconds = std::stoi(text);
         },
         "give up a file's scan after N seconds (default 60); the file is told and the search "
         "is not complete")
      ->type_name("N")
      ->group(kSearchGroup);
  AddFileOption(app, "--trust-store", options.trustStoreFile,
                "PEM certificates a signer's chain must reach for a signature to be trusted (with "
                "--type signer or --signature)")
      ->group(kSearchGroup);
}

void DefineFilterOptions(CLI::App& app, CliOptions& options) {
  // The callbacks below capture this local reference by reference, which binds them to
  // options.filters itself, so they stay valid after this function returns.
  ScanFilters& filters = options.filters;
  app.add_option_function<std::string>(
         "--signature",
         [&options](const std::string& text) {
           options.signatureFilter = ReadSignatureStatuses(text);
         },
         "only Windows programs whose signature ends in one of these outcomes: " +
             SignatureStatusNameList())
      ->type_name("STATUS[,STATUS]")
      ->group(kFilterGroup);
  // A callback is needed because the option switches a setting off, while a plain flag would store
  // true.
  app.add_flag_callback(
         "--no-recursive", [&filters] { filters.recursive = false; },
         "only the folder's own files, no sub-folders")
      ->group(kFilterGroup);
  app.add_flag("--skip-hidden", filters.skipHidden, "skip hidden files (names starting with .)")
      ->group(kFilterGroup);
  app.add_flag("--hidden-folders", filters.enterHiddenFolders,
               "enter hidden folders too (as --digest-list does unless --skip-hidden)")
      ->group(kFilterGroup);
  app.add_flag("--skip-system", filters.skipSystem, "skip files marked as system files")
      ->group(kFilterGroup);
  app.add_flag_callback(
         "--no-size-limit", [&filters] { filters.skipBySize = false; }, "look at files of any size")
      ->group(kFilterGroup);
  app.add_option_function<std::string>(
         "--max-size-mb",
         [&filters](const std::string& text) {
           const auto value = ParseSizeLimitText(text);
           if (!value) throw CLI::ValidationError("invalid size limit '" + text + "'");
           // A number that clamping would change lies outside the accepted range. It is refused
           // rather than quietly replaced by the nearest limit.
           if (ClampSizeLimit(*value) != *value) {
             throw CLI::ValidationError("option --max-size-mb takes 1 to 10000000, not '" + text +
                                        "'");
           }
           filters.maxSizeMB = *value;
           // Giving a limit also switches the size filter on. The steps after the parse that
           // switch it off for other reasons look first whether this option was given.
           filters.skipBySize = true;
         },
         "skip files bigger than N MiB, 1 to 10000000 (default 25; none with --digest-list)")
      ->type_name("N")
      ->group(kFilterGroup);
}

// A whole number from 0 to kMaxFileWorkers, digits only.
int ReadThreadCount(const std::string& text) {
  // Three digits are enough for values up to 999 and keep std::stoi from overflowing. Should
  // kMaxFileWorkers ever exceed 999, this length has to grow with it.
  const bool digitsOnly =
      !text.empty() && text.size() <= 3 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digitsOnly || std::stoi(text) > kMaxFileWorkers) {
    throw CLI::ValidationError("option --threads takes a whole number from 0 to " +
                               std::to_string(kMaxFileWorkers) + " (0 for one per core), not '" +
                               text + "'");
  }
  return std::stoi(text);
}

void DefinePerformanceOptions(CLI::App& app, CliOptions& options) {
  app.add_option_function<std::string>(
         "--threads",
         [&options](const std::string& text) { options.threads = ReadThreadCount(text); },
         "workers that read files for digest and version searches, 0 to " +
             std::to_string(kMaxFileWorkers) + ": 0 one per core (default, at most " +
             std::to_string(kMaxFileWorkers) +
             "), 1 none; the results and their order stay the same")
      ->type_name("N")
      ->group(kPerformanceGroup);
  app.add_flag("--low-priority", options.lowPriority,
               "run at the lowest processor and I/O priority (nice 19, idle I/O class)")
      ->group(kPerformanceGroup);
}

void DefineOutputOptions(CLI::App& app, CliOptions& options) {
  app.add_flag("--candidate", options.printCandidate,
               "print the compared text, a tab, then the path (for a digest list, the digest "
               "found on it and the list's description of it)")
      ->group(kOutputGroup);
  app.add_flag("-0,--null", options.nullTerminated,
               "end each path with a NUL byte instead of a newline")
      ->group(kOutputGroup);
  app.add_option_function<std::string>(
         "--format",
         [&options](const std::string& name) {
           if (name == "text") {
             options.format = OutputFormat::Text;
           } else if (name == "json") {
             options.format = OutputFormat::Json;
           } else {
             throw CLI::ValidationError("unknown output format '" + name + "' (text or json)");
           }
         },
         "text (default) or json: one JSON object a line with path, size, modified and the "
         "candidate")
      ->type_name("FORMAT")
      ->group(kOutputGroup);
  app.add_option_function<std::string>(
         "--export",
         [&options](const std::string& file) {
           if (file.empty()) throw CLI::ValidationError("option --export needs a file name");
           options.exportFile = file;
         },
         "afterwards append the list to FILE, one path a line ending with CR LF")
      ->type_name("FILE")
      ->group(kOutputGroup);
  app.add_flag("--quiet", options.quiet, "no status line on the terminal")->group(kOutputGroup);
  app.add_flag("--summary", options.summary,
               "after the results, one line with what was looked at and read, what could not be "
               "read or was left out, and whether the search was complete (standard error; the "
               "last line of the output with --format json)")
      ->group(kOutputGroup);
}

// The Levenshtein distance: how many single characters must be inserted, removed or replaced to
// turn one text into the other. It keeps one row of the table instead of all of it; after round i,
// row[j] is the distance between the first i characters of a and the first j of b. "--typ" and
// "--type" are 1 apart.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  // Against an empty start of a, reaching j characters of b takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous round's value for column 0 before it is overwritten, as the first
    // column's replacement step needs it.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before the next line overwrites it: it is the diagonal neighbour of the following
      // column.
      const std::size_t above = row[j];
      // The three candidates are removing a character of a, inserting one of b, and replacing one
      // by the other, which costs nothing when they are equal. At this point row[j] still belongs
      // to the previous round and row[j - 1] already to this one.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The option a mistyped one most likely meant: the only one it begins, or the nearest by
// edit distance when that is close enough to be a typing slip.
std::string Suggestion(const CLI::App& app, std::string_view typed) {
  // Drops an attached value, so "--maks=*.exe" is compared as "--maks"; without "=" the text stays
  // whole.
  typed = typed.substr(0, typed.find('='));
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  std::vector<std::string> extending;
  for (const std::string& name : names) {
    // A bare "--" would begin every long name, so at least one more character is required. "--ya"
    // begins both --yara and --yara-timeout, so the prefix does not settle it and the distance
    // decides.
    if (typed.size() > 2 && name.starts_with(typed)) extending.push_back(name);
  }
  if (extending.size() == 1) return extending.front();
  std::string best;
  // Starts one above the largest distance accepted, since the comparison below is strict. Seven
  // typed characters allow 2 edits, twelve allow 4. On a tie the option registered first wins, and
  // with nothing near enough the result stays empty.
  std::size_t bestDistance = std::max<std::size_t>(2, typed.size() / 3) + 1;
  for (const std::string& name : names) {
    if (const std::size_t distance = EditDistance(typed, name); distance < bestDistance) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

// `positional`: the argument came after "--", where nothing is an option.
std::string ExtraArgumentError(const CLI::App& app, const std::string& extra, bool positional) {
  // A lone "-" is not taken for an option; it falls through to the message about a second folder.
  if (!positional && extra.size() > 1 && extra.front() == '-') {
    std::string error = "unknown option " + extra;
    if (const std::string near = Suggestion(app, extra); !near.empty()) {
      error += " (did you mean " + near + "?)";
    }
    return error;
  }
  return "only one FOLDER may be given (unexpected '" + extra + "')";
}

// The arguments the parser kept aside, in the order given, but for the "--" that ends the
// options: it keeps that mark aside too, once its work is done. `positionalFrom` is the
// first of them that came after the mark.
struct Extras {
  std::vector<std::string> arguments;
  std::size_t positionalFrom = 0;

  explicit Extras(const CLI::App& app) : arguments(app.remaining()) {
    const auto mark = std::find(arguments.begin(), arguments.end(), "--");
    // Taken before the mark is erased, the index then points at the argument that followed it.
    // From "--bad", "--", "x" remain "--bad" and "x" with positionalFrom 1. Without a mark it
    // equals the number of arguments, so none counts as positional.
    positionalFrom = static_cast<std::size_t>(mark - arguments.begin());
    if (mark != arguments.end()) arguments.erase(mark);
  }
  bool Empty() const { return arguments.empty(); }
  std::string Error(const CLI::App& app) const {
    // Reports the first argument only, which came after the mark exactly when positionalFrom is 0.
    // Call it only when Empty() is false, since front() needs an element.
    return ExtraArgumentError(app, arguments.front(), positionalFrom == 0);
  }
};

// What is wrong with the content rules' options, or nothing.
std::string RulesOptionsError(const CLI::App& app, const CliOptions& options) {
  if (options.rulesFiles.empty()) {
    // Must run before ParseCommandLine sets the type itself; until then this type can only come
    // from --type.
    if (options.type == SearchType::ContentRules) return "--type yara needs --yara RULES";
    if (app.count("--yara-timeout") > 0) return "--yara-timeout goes with --yara";
    return {};
  }
  // The count tells a type that was given from the default, which would otherwise be refused here
  // too. CLI11 throws when asked to count an option that was never registered, so these names must
  // match the registered ones.
  if (app.count("--type") > 0 && options.type != SearchType::ContentRules) {
    return "--yara does not go with --type other than yara";
  }
  // The signature filter is read by the evaluation of the other search types only.
  if (!options.signatureFilter.Empty()) return "--yara does not go with --signature";
  return {};
}

// The outcomes asked for with --signature that a signer search can never list, since it lists
// only signatures that hold, comma-separated; empty when there are none.
std::string StatusesASignerSearchCannotList(const CliOptions& options) {
  std::string names;
  if (options.type != SearchType::Signer) return names;
  for (int i = 0; i < kSignatureStatusCount; ++i) {
    const auto status = static_cast<SignatureStatus>(i);
    // One such outcome is enough for an error, even when others in the same filter could be
    // listed.
    if (!options.signatureFilter.Contains(status) || SignatureHolds(status)) continue;
    // Joined without a space, unlike the lists for the help, because the error message repeats the
    // text as a value for --signature.
    if (!names.empty()) names += ',';
    names += SignatureStatusName(status);
  }
  return names;
}

}  // namespace

// A non-empty answer or error means there is no search to run. The options may then be half filled
// or already adjusted, so the caller has to look at those two texts first.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CliOptions& options = result.options;

  CLI::App app(
      "Lists the files under FOLDER whose name, digest or version information "
      "matches the search string.",
      kProgramName);
  app.set_help_flag("-h,--help", "print the options and exit");
  app.set_version_flag("--version", std::string(kProgramName) + " " + kVersion,
                       "print the version and exit");
  // Unknown arguments are collected rather than refused, so the message can say what was
  // meant.
  app.allow_extras();
  app.get_formatter()->column_width(26);
  app.footer(
      "Exit status: 0 something matched, 1 nothing matched, 2 an error, 130 interrupted.\n"
      "See quillmoor-tessaly-cli(1) for the whole reference.");
  // CLI11 prints the groups in the order they first appear, so the order of these calls is also
  // that of the help's sections.
  DefineSearchOptions(app, options);
  DefineFilterOptions(app, options);
  DefineEntryFilterOptions(app, options.filters.entry, CurrentFileTime());
  DefineOutputOptions(app, options);
  DefinePerformanceOptions(app, options);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  // CLI11 derives its help and version exceptions from ParseError, so their handlers must come
  // first or both requests would end up as errors.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.answer = app.help();
    return result;
  } catch (const CLI::CallForVersion& version) {
    // The exception carries the version text as registered above, without a line end.
    result.answer = std::string(version.what()) + "\n";
    return result;
  } catch (const CLI::ParseError& error) {
    // An unknown option says more than what it left missing.
    const Extras extras(app);
    // With "--bad" as the only argument, the parser complains about the missing FOLDER, but the
    // user is told about the unknown option.
    result.error = extras.Empty() ? error.what() : extras.Error(app);
    return result;
  }
  // The first rule broken supplies the only message, so the order of the branches decides which
  // problem is told when there are several.
  if (const Extras extras(app); !extras.Empty()) {
    result.error = extras.Error(app);
  } else if (!options.digestListFile.empty() && (app.count("--type") + app.count("--string")) > 0) {
    // The list is the search: a type or search string beside it would be silently ignored.
    result.error = "--digest-list does not go with --type or --string";
  } else if (!options.trustStoreFile.empty() && options.type != SearchType::Signer &&
             options.signatureFilter.Empty()) {
    // A store that nothing reads would look like a check that was made.
    result.error = "--trust-store goes with --type signer or --signature";
  } else if (const std::string unlisted = StatusesASignerSearchCannotList(options);
             !unlisted.empty()) {
    // The search would run, find nothing and look like a clean tree.
    result.error = "--type signer lists only valid or trusted signatures, never " + unlisted +
                   ": search by name with --signature " + unlisted + " instead";
  } else if (const std::string rules = RulesOptionsError(app, options); !rules.empty()) {
    result.error = rules;
  } else if (options.format == OutputFormat::Json && options.nullTerminated) {
    result.error = "--null does not go with --format json, whose records end with a newline";
  } else if (std::string filters = EntryFilterOptionsError(options.filters.entry);
             !filters.empty()) {
    result.error = std::move(filters);
  }
  // Applied again after the parse so that it wins over --max-size-mb, whose callback switches the
  // filter on, whichever of the two came first.
  if (app.count("--no-size-limit") > 0) options.filters.skipBySize = false;
  // Size bounds in bytes ask for large files too: the limit of 25 MiB that a search has by
  // default would hide them; one given on the command line still holds.
  if (options.filters.entry.size.Active() && app.count("--max-size-mb") == 0) {
    options.filters.skipBySize = false;
  }
  // Rules alone make this a rules search. Beside a digest list they leave the type to the list,
  // which is set just below.
  if (!options.rulesFiles.empty() && options.digestListFile.empty()) {
    options.type = SearchType::ContentRules;
  }
  if (!options.digestListFile.empty() || !options.rulesFiles.empty()) {
    if (!options.digestListFile.empty()) options.type = SearchType::DigestList;
    // A sweep for known files looks at every file, whatever its name, size or folder, unless
    // the command line narrows it.
    if (app.count("--mask") == 0) options.fileMask = "*";
    if (app.count("--max-size-mb") == 0) options.filters.skipBySize = false;
    // --skip-hidden keeps this step from opening hidden folders; one opened explicitly with
    // --hidden-folders stays open.
    if (!options.filters.skipHidden) options.filters.enterHiddenFolders = true;
  }
  return result;
}

}  // namespace tessaly::cli
