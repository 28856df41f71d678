// MD5 as RFC 1321 defines it, computed incrementally: start, feed runs of any length, finish.
#pragma once

#include "fileinfo/block_digest.h"

namespace tessaly {

class Md5 : public BlockDigest<4, 16, ByteOrder::LittleEndian> {
 public:
  Md5();
};

}  // namespace tessaly
