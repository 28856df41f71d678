// SHA-1 of eight messages side by side (see digest_lanes.h).
#pragma once

#include "fileinfo/digest_lanes.h"

namespace tessaly {

class Sha1Lanes : public DigestLanes<5, 20, ByteOrder::BigEndian> {
 public:
  explicit Sha1Lanes(Engine engine = Engine::Automatic);

  // True when Automatic gives vector lanes, so that hashing several files at once pays: eight
  // lanes outrun one stream of the SHA instructions as well as the plain code (on a Zen 3
  // core about 2.4 GB/s against 1.5), so they are taken wherever AVX2 is.
  static bool VectorLanesAvailable();
};

}  // namespace tessaly
