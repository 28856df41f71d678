// Takes the certificates out of a PKCS#7 SignedData structure (DER), so that each of them can
// be decoded once for all the files that carry it rather than once a file: the certificates
// themselves, and the structure encoded anew without them. Only the slicing is done here;
// every certificate and the rest of the structure are still read by the system's
// cryptography. The bytes are untrusted: every length is checked, and whatever is not read
// with certainty is left whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaly::platform::pe {

struct CertificatesTakenOut {
  // The ContentInfo with its SignedData's `certificates` element left out and the lengths of
  // the three elements around it made to fit. Bytes behind the ContentInfo (the certificate
  // table's padding) are left out too: a decoder reads one element and ignores them.
  std::vector<std::uint8_t> rest;
  // Each certificate's whole DER element, in the structure's order; these point into the
  // bytes given.
  std::vector<std::span<const std::uint8_t>> certificates;
};

// Nothing unless `der` begins with a ContentInfo of type signedData, in definite lengths
// that nest exactly, whose SignedData has a `certificates [0] IMPLICIT` element after its
// version, digest algorithms and content, holding nothing but whole SEQUENCE elements. A
// caller given nothing reads the whole structure as it is.
std::optional<CertificatesTakenOut> TakeOutCertificates(const std::uint8_t* der, std::size_t size);

}  // namespace tessaly::platform::pe
