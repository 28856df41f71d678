/*
 * Binds the entry filter options to the parser, then checks the filters they produce against one
 * another. Each Define function registers callbacks that read an option's text and write straight
 * into a member of the caller's EntryFilters; a refused value becomes a CLI::ValidationError,
 * which ends the parse. A callback sees only its own option's text, so conflicts between two
 * bounds are left to EntryFilterOptionsError, which has to run after the parse. The callbacks hold
 * references, so the filters must stay in place until parsing is over.
 */
#include "cli/filter_options.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>

#include "platform/escaped_text.h"

namespace tessaly::cli {

namespace {

// An option of one value read by `read`, which gives the fault for a value it refuses.
template <typename Read>
CLI::Option* AddReadOption(CLI::App& app, const std::string& name, const std::string& typeName,
                           const std::string& description, Read read) {
  return app
      .add_option_function<std::string>(
          name,
          [read](const std::string& text) {
            // An empty text from `read` means the value was accepted and stored; any other text
            // becomes the message of the exception.
            if (std::string fault = read(text); !fault.empty()) {
              throw CLI::ValidationError(std::move(fault));
            }
          },
          description)
      ->type_name(typeName)
      ->group(kEntryFilterGroup);
}

// Both bounds are reckoned from the one `now`, so --changed-within 3d with --changed-before 1d
// spans exactly two days, however long parsing takes.
void DefineTimeOptions(CLI::App& app, TimeWindow& window, FileTime now) {
  // Makes the reader for one bound. The reader runs after this function has returned, so it copies
  // `now` and the option's name, while `into` refers to the caller's window.
  const auto bound = [now](const std::string& option, std::optional<FileTime>& into) {
    return [now, option, &into](const std::string& text) -> std::string {
      const TimeBoundReading reading = ParseTimeBound(text, now);
      if (!reading.bound) {
        return RefusedValueMessage("option " + option, text, kTimeBoundForms, reading.fault);
      }
      into = reading.bound;
      return {};
    };
  };
  AddReadOption(app, "--changed-within", "DURATION|TIME",
                "only files whose time (--time) is later than TIME, or than DURATION back from "
                "now (30min, 12h, 3d, 2w)",
                bound("--changed-within", window.after));
  AddReadOption(app, "--changed-before", "DURATION|TIME",
                "only files whose time (--time) is at or before TIME, or DURATION back from now",
                bound("--changed-before", window.notAfter));
  AddReadOption(app, "--time", "FIELD",
                "the time the window looks at: modified (default), changed (inode change), born "
                "or accessed",
                [&window](const std::string& text) -> std::string {
                  const std::optional<FileTimeField> field = ParseFileTimeField(text);
                  if (!field)
                    return RefusedValueMessage("option --time", text, kFileTimeFieldForms);
                  window.field = *field;
                  return {};
                });
}

void DefineExclusionOptions(CLI::App& app, Exclusions& exclusions) {
  // A vector option would otherwise go on taking the words that follow it. With extra arguments
  // off, `--exclude *.bak FOLDER` leaves FOLDER to be parsed on its own, and a second pattern
  // needs the option again.
  app.add_option_function<std::vector<std::string>>(
         "--exclude",
         [&exclusions](const std::vector<std::string>& patterns) {
           for (const std::string& pattern : patterns) {
             if (const std::string fault = exclusions.Add(pattern); !fault.empty()) {
               throw CLI::ValidationError(
                   RefusedValueMessage("option --exclude", pattern, kExclusionForms, fault));
             }
           }
         },
         "leave out folders and files whose name or path below FOLDER matches PATTERN "
         "(node_modules, *.bak, home/*/.cache); an excluded folder is not entered; may be "
         "given again")
      ->type_name("PATTERN")
      ->allow_extra_args(false)
      ->group(kEntryFilterGroup);
  app.add_option_function<std::vector<std::string>>(
         "--exclude-from",
         [&exclusions](const std::vector<std::string>& files) {
           for (const std::string& file : files) {
             // Refused before any file is opened, so the message names the option instead of
             // showing a blank file name.
             if (file.empty())
               throw CLI::ValidationError("option --exclude-from needs a file name");
             if (const std::string fault = exclusions.AddFile(file); !fault.empty()) {
               throw CLI::ValidationError("cannot read the exclusions in " +
                                          platform::ShownText(file) + ": " + fault);
             }
           }
         },
         "leave out what the patterns in FILE match, one a line; lines that begin with # are "
         "remarks")
      ->type_name("FILE")
      ->allow_extra_args(false)
      ->group(kEntryFilterGroup);
}

void DefineSizeOptions(CLI::App& app, SizeBounds& size) {
  const auto bound = [](const std::string& option, std::optional<std::uint64_t>& into) {
    return [option, &into](const std::string& text) -> std::string {
      // Stored before it is tested: the optional itself tells whether the text was read, and a
      // refused text leaves no bound behind.
      into = ParseSizeText(text);
      return into ? std::string() : RefusedValueMessage("option " + option, text, kSizeTextForms);
    };
  };
  AddReadOption(app, "--min-size", "SIZE",
                "only files of at least SIZE bytes, with a unit of 1024: 10k, 5M, 1G",
                bound("--min-size", size.atLeast));
  AddReadOption(app, "--max-size", "SIZE",
                "only files of at most SIZE bytes, with a unit of 1024: 10k, 5M, 1G",
                bound("--max-size", size.atMost));
}

void DefineDepthOptions(CLI::App& app, DepthBounds& depth) {
  const auto bound = [](const std::string& option, int& into) {
    return [option, &into](const std::string& text) -> std::string {
      // The target is a plain int with no unset state, so the text is read into an optional first
      // and a refused one leaves the bound as it was.
      const std::optional<int> value = ParseDepthText(text);
      if (!value) return RefusedValueMessage("option " + option, text, kDepthForms);
      into = *value;
      return {};
    };
  };
  AddReadOption(app, "--max-depth", "N",
                "only files at most N levels down, the folder's own files being level 1; no "
                "folder deeper is entered",
                bound("--max-depth", depth.atMost));
  AddReadOption(app, "--min-depth", "N", "only files at least N levels down",
                bound("--min-depth", depth.atLeast));
}

}  // namespace

void DefineEntryFilterOptions(CLI::App& app, EntryFilters& filters, FileTime now) {
  DefineTimeOptions(app, filters.time, now);
  DefineExclusionOptions(app, filters.exclusions);
  DefineSizeOptions(app, filters.size);
  DefineDepthOptions(app, filters.depth);
}

// Gives the first conflict found, in the order time, size, depth; a second one shows only once the
// first is mended.
std::string EntryFilterOptionsError(const EntryFilters& filters) {
  // The message dereferences both bounds, so Empty() may hold only when both are set;
  // Contradictory() below is bound by the same rule. For example, within 1d and before 3d asks for
  // files newer than yesterday yet at least three days old.
  if (filters.time.Empty()) {
    return "--changed-within " + FileTimeText(*filters.time.after) +
           " is not earlier than --changed-before " + FileTimeText(*filters.time.notAfter) +
           ": no time lies between them";
  }
  if (filters.size.Contradictory()) {
    return "--min-size " + SizeText(*filters.size.atLeast) + " is above --max-size " +
           SizeText(*filters.size.atMost) + ": no file is of both";
  }
  // A maximum of 0 counts as no maximum here, so a minimum of 3 alone passes. With a maximum of 2
  // it is refused, and with 3 it passes, leaving just level 3.
  if (filters.depth.atMost > 0 && filters.depth.atLeast > filters.depth.atMost) {
    return "--min-depth " + std::to_string(filters.depth.atLeast) + " is above --max-depth " +
           std::to_string(filters.depth.atMost) + ": no file lies at both";
  }
  return {};
}

}  // namespace tessaly::cli
