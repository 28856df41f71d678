// SHA-1 of eight messages side by side (see digest_lanes.h).
#pragma once

#include "fileinfo/digest_lanes.h"

namespace tessaly {

class Sha1Lanes : public DigestLanes<5, 20, ByteOrder::BigEndian> {
 public:
  explicit Sha1Lanes(Engine engine = Engine::Automatic);

  // True when this processor runs `engine` for SHA-1 (Automatic and Plain always).
  static bool EngineAvailable(Engine engine);

  // True when Automatic gives lanes that run all eight at once, so that hashing several files
  // at once pays: either kind outruns one stream of the SHA instructions (on a Zen 3 core the
  // AVX2 lanes about 2.7 GB/s, four SHA-instruction streams side by side about 3.6, one
  // stream 1.6).
  static bool VectorLanesAvailable();
};

}  // namespace tessaly
