// The processor's SHA instructions (SHA-1 and SHA-256 rounds), which both digests use where
// the processor has them.
#pragma once

namespace tessaly {

// Which block function a digest runs; Automatic picks the SHA instructions when the processor
// has them. The others exist so that both ways can be checked against each other.
enum class ShaEngine { Automatic, Portable, ShaInstructions };

// True when this processor can run the SHA-instruction block functions.
bool ShaInstructionsAvailable();

// The block function `engine` asks for: the one with the SHA instructions when it is asked
// for (or Automatic) and this processor has them, else the portable one. `withInstructions`
// is null where the build has none.
template <typename BlockFunction>
BlockFunction ChooseBlockFunction(ShaEngine engine, BlockFunction portable,
                                  BlockFunction withInstructions) {
  const bool use =
      withInstructions != nullptr && engine != ShaEngine::Portable && ShaInstructionsAvailable();
  return use ? withInstructions : portable;
}

}  // namespace tessaly
