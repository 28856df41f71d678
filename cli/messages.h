// What the command line says on standard error before and beside its results, each message
// led by the program's name.
#pragma once

#include <string>

#include "fileinfo/digest_list.h"

namespace tessaly::cli {

// "quillmoor-tessaly-cli: MESSAGE" on standard error.
void SayError(const std::string& message);

// Why the searched folder cannot be searched, in the system's words.
std::string FolderMissingReason(const std::string& folder);

// What the list's reading passed over on purpose, told once before the walk, so that a
// responder knows which of the list's entries the sweep does not look for.
void TellWhatTheListPassedOver(const std::string& list, const ListReadingCounts& counts);

// "FILE:LINE: warning: message" from the rules compiler's "FILE:LINE: message".
std::string AsWarning(const std::string& message);

}  // namespace tessaly::cli
