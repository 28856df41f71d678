/*
 * Maps signature outcomes to their texts and back through one array indexed by the enum's value.
 */
#include "scan/signature_status.h"

#include <array>

namespace tessaly {

namespace {
// The order must match SignatureStatus: "valid" is at 4 because Valid is 4. Parsing accepts these
// exact lower-case spellings only.
constexpr std::array<std::string_view, kSignatureStatusCount> kNames = {
    "unsigned", "malformed", "bad-digest", "bad-signature", "valid", "trusted", "untrusted"};
}

std::string_view SignatureStatusName(SignatureStatus status) {
  return kNames[static_cast<std::size_t>(status)];
}

std::optional<SignatureStatus> ParseSignatureStatus(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<SignatureStatus>(i);
  }
  return std::nullopt;
}

}  // namespace tessaly
