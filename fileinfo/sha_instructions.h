// The processor's SHA instructions (SHA-1 and SHA-256 rounds), which both digests use where
// the processor has them.
#pragma once

namespace tessaly {

// Which block function a digest runs; Automatic picks the SHA instructions when the processor
// has them. The others exist so that both ways can be checked against each other.
enum class ShaEngine { Automatic, Portable, ShaInstructions };

// True when this processor can run the SHA-instruction block functions.
bool ShaInstructionsAvailable();

// True when `engine` asks for the SHA instructions and this processor has them.
inline bool UsesShaInstructions(ShaEngine engine) {
  return engine != ShaEngine::Portable && ShaInstructionsAvailable();
}

}  // namespace tessaly
