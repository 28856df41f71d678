// Content rules by libyara: the rules compiled once before the walk, each worker thread
// scanning with a scanner of its own.
#pragma once

#include "scan/content_rules.h"

namespace tessaly {

// Compiles (or loads) the rules `input` names. Reads every rules file before anything is
// scanned; an error in any of them gives no rules.
LoadedContentRules LoadYaraRules(const ContentRulesInput& input);

// The short type of a file from its first bytes ("EXE", "ELF", "ZIP", "PDF", ...), empty for
// none known: the `filetype` the rules see.
std::string ShortFileType(std::string_view firstBytes);

}  // namespace tessaly
