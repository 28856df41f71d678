// The export log: the Result list written to a plain-text file, one path a line, each line
// ending with CR LF, appended to a file that exists already. A path is written as it is shown
// (platform/escaped_text.h): bytes that are not UTF-8, control and bidirectional characters
// escaped, so that every line is one path and reads back to its bytes.
#pragma once

#include <ctime>
#include <string>

#include "results/path_list.h"

namespace tessaly {

// Appends every entry, in list order, to the file at `path` (created, with its missing
// folders, when it does not exist). An end-of-text byte 0x1A among the file's last 128 bytes
// cuts the file there first. False when the folder cannot be made or the file cannot be
// opened or written; lines written before a failure stay, and `failure`, when given, receives
// why in the system's words.
bool ExportListToFile(const PathList& entries, const std::string& path,
                      std::string* failure = nullptr);

// "dd/mm/yyyy hh:nn:ss" with the given separators, then every "/" made "-" and every ":"
// made ".".
std::string GetTimestampText(const std::tm& localTime, char dateSeparator, char timeSeparator);

// The name the save dialog proposes: "Log_" and the timestamp with its space made "_".
std::string ProposedLogFileName(const std::string& timestampText);

}  // namespace tessaly
