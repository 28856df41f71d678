// Puts the file-information operations into the match evaluation's table of candidate
// providers. Called once at start-up.
#pragma once

namespace tessaly {

void InstallFileInfoProviders();

}  // namespace tessaly
