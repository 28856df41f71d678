// The command line's options for the entry filters (time window, exclusions, size bounds,
// depth): defined on the parser beside the others, read into the engine's EntryFilters.
#pragma once

#include <string>

#include "scan/entry_filters.h"

namespace CLI {
class App;
}

namespace tessaly::cli {

inline constexpr char kEntryFilterGroup[] = "Filters";

// Adds --changed-within, --changed-before, --time, --exclude, --exclude-from, --min-size,
// --max-size, --min-depth and --max-depth; a bound given as a duration counts back from
// `now`. A value that cannot be read stops the parse with a message that names the value and
// the forms the option takes.
void DefineEntryFilterOptions(CLI::App& app, EntryFilters& filters, FileTime now);

// What is wrong with the filters as a whole once every option is read (a window with no time
// in it, a minimum above a maximum), or the empty text.
std::string EntryFilterOptionsError(const EntryFilters& filters);

}  // namespace tessaly::cli
