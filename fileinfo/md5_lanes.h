// MD5 of eight messages side by side (see digest_lanes.h).
#pragma once

#include "fileinfo/digest_lanes.h"

namespace tessaly {

class Md5Lanes : public DigestLanes<4, 16, ByteOrder::LittleEndian> {
 public:
  explicit Md5Lanes(Engine engine = Engine::Automatic);

  // True when this processor runs `engine` for MD5 (Automatic and Plain always; MD5 has no
  // SHA instructions).
  static bool EngineAvailable(Engine engine);

  // True when Automatic gives vector lanes, so that hashing several files at once pays; with
  // the plain block function, one file after the other is as fast and holds less.
  static bool VectorLanesAvailable();
};

}  // namespace tessaly
