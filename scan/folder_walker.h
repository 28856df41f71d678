// The folder walker: in each folder it first hands every file that matches the file mask to
// the match evaluation, then (when the filters say so) descends into each sub-folder, depth
// first, in the order the folder yields them.
#pragma once

#include "scan/scan_reports.h"
#include "scan/scan_types.h"
#include "scan/stop_signals.h"

namespace tessaly {

// Walks `request.folder` (ending with the separator). The walk keeps its own stack of folders
// to go back to, so no depth of the tree reaches the limit of the thread's stack, and holds only
// a few folders open at a time, so no depth or width runs the process out of descriptors. Answers
// false when `stop` cut the walk short: requested by its owner, by a named signal it obeys, or
// by a report that answered Stop. Throws InvalidPatternError before anything is walked when the
// search string is invalid.
bool ScanFolder(const ScanRequest& request, const ScanFilters& filters, const ScanReports& reports,
                WalkStop stop = {});

}  // namespace tessaly
