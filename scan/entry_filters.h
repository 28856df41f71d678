// The filters on a found entry beyond the file mask and the three attribute boxes: a window
// on one of its times, patterns that leave folders and files out, bounds on its size and on
// its depth below the searched folder. Both front ends read them from texts that users type
// and refuse a text they cannot read with one message naming the value and the forms taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scan/exclusions.h"
#include "scan/size_bounds.h"
#include "scan/time_window.h"

namespace tessaly {

// Depth counts from the searched folder, whose own files are at depth 1.
struct DepthBounds {
  int atLeast = 0;  // 0: none
  int atMost = 0;   // 0: none

  bool Active() const { return atLeast > 0 || atMost > 0; }
  // Whether a file at `depth` is kept.
  bool Keeps(int depth) const { return depth >= atLeast && (atMost == 0 || depth <= atMost); }
  // Whether the walk enters a folder at `depth`, whose entries are one deeper.
  bool Enters(int depth) const { return atMost == 0 || depth < atMost; }
};

inline constexpr int kLargestDepth = 1000000;
inline constexpr char kDepthForms[] =
    "a whole number from 1 to 1000000 (1: the folder's own files)";

// Digits only, 1 to kLargestDepth.
std::optional<int> ParseDepthText(std::string_view text);

struct EntryFilters {
  TimeWindow time;
  Exclusions exclusions;
  SizeBounds size;
  DepthBounds depth;

  bool Active() const {
    return time.Active() || !exclusions.Empty() || size.Active() || depth.Active();
  }
  // The filters in force as one short text ("modified later than 2026-03-01T00:00:00Z, at
  // least 10k, ..."), or the empty text where there are none.
  std::string Description() const;
};

// The message for a value that is refused: "<what> takes <forms>, not '<text>'", then ": "
// and the fault where there is one. The text is shown escaped.
std::string RefusedValueMessage(std::string_view what, std::string_view text,
                                std::string_view forms, std::string_view fault = {});

// What the window's filters dialog holds of them, as typed; an empty text sets nothing.
struct EntryFilterTexts {
  FileTimeField timeField = FileTimeField::Modified;
  std::string after;      // later than: a duration back from now or a date and time
  std::string notAfter;   // at or before
  std::string excluded;   // patterns separated by ";"
  std::string leastSize;  // with its unit
  std::string mostDepth;  // digits
};

struct EntryFiltersReading {
  EntryFilters filters;
  std::string error;  // the first text refused, as RefusedValueMessage words it; empty if none
};

// Reads the texts in the dialog's order; each `captions` entry names its field in a message.
struct EntryFilterCaptions {
  std::string_view after = "Later than";
  std::string_view notAfter = "At or before";
  std::string_view excluded = "Leave out";
  std::string_view leastSize = "At least";
  std::string_view mostDepth = "Levels down at most";
};
EntryFiltersReading ReadEntryFilterTexts(const EntryFilterTexts& texts, FileTime now,
                                         const EntryFilterCaptions& captions = {});

}  // namespace tessaly
