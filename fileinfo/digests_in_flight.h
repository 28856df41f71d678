// The count of file bytes read and not yet digested, summed over every thread, which
// PeakDigestBytesInFlight (file_hashes.h) reports.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaly {

// Counts one piece from its reading until every computation has been fed with it.
class PieceInFlight {
 public:
  explicit PieceInFlight(std::size_t count);
  ~PieceInFlight();
  PieceInFlight(const PieceInFlight&) = delete;
  PieceInFlight& operator=(const PieceInFlight&) = delete;

 private:
  std::int64_t count_;
};

}  // namespace tessaly
