// SHA-1 as FIPS 180-4 defines it, computed incrementally: start, feed runs of any length,
// finish. The block function uses the processor's SHA instructions where it has them.
#pragma once

#include "fileinfo/block_digest.h"
#include "fileinfo/sha_instructions.h"

namespace tessaly {

class Sha1 : public BlockDigest<5, 20, ByteOrder::BigEndian> {
 public:
  using Engine = ShaEngine;
  explicit Sha1(Engine engine = Engine::Automatic);
};

}  // namespace tessaly
