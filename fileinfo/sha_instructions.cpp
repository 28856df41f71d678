#include "fileinfo/sha_instructions.h"

#include "fileinfo/vector_instructions.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TESSALY_HAS_CPUID 1
#endif

namespace tessaly {

namespace {

#ifdef TESSALY_HAS_CPUID
// Asked of the processor directly: not every compiler's __builtin_cpu_supports knows "sha".
// The block functions also shuffle bytes (SSSE3) and extract lanes (SSE4.1).
bool CpuHasShaInstructions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool ssse3 = (ecx & (1u << 9)) != 0;
  const bool sse41 = (ecx & (1u << 19)) != 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = (ebx & (1u << 29)) != 0;
  return ssse3 && sse41 && sha;
}
#endif

}  // namespace

bool ShaInstructionsAvailable() {
#ifdef TESSALY_HAS_CPUID
  static const bool available = CpuHasShaInstructions();
  return available && AllowedDigestVectors() >= DigestVectors::Sha;
#else
  return false;
#endif
}

}  // namespace tessaly
