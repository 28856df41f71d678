#include "fileinfo/vector_instructions.h"

#include <cstdlib>
#include <cstring>

#include "fileinfo/lane_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TESSALY_HAS_CPUID 1
#endif

namespace tessaly {

namespace {

DigestVectors ReadAllowedDigestVectors() {
  const char* text = std::getenv("TESSALY_DIGEST_VECTORS");
  if (text == nullptr) return DigestVectors::All;
  if (std::strcmp(text, "off") == 0) return DigestVectors::Off;
  if (std::strcmp(text, "sha") == 0) return DigestVectors::Sha;
  if (std::strcmp(text, "avx2") == 0) return DigestVectors::Avx2;
  return DigestVectors::All;
}

#if defined(TESSALY_HAS_CPUID) && defined(TESSALY_AVX2_LANES)
// AVX2 needs the processor's flag and a system that saves the 256-bit registers on a switch
// of threads (XCR0 bits 1 and 2, read with xgetbv once OSXSAVE says it may be).
bool CpuHasAvx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool osxsave = (ecx & (1u << 27)) != 0;
  const bool avx = (ecx & (1u << 28)) != 0;
  if (!osxsave || !avx) return false;
  unsigned xcr0Low = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  if ((xcr0Low & 0x6u) != 0x6u) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx & (1u << 5)) != 0;
}

// AVX-512F (leaf 7, EBX bit 16) and AVX-512VL (bit 31), with a system that saves the opmask
// and the upper halves of the 512-bit registers (XCR0 bits 5 to 7) besides the AVX state.
bool CpuHasAvx512Vl() {
  if (!CpuHasAvx2()) return false;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  if ((ebx & (1u << 16)) == 0 || (ebx & (1u << 31)) == 0) return false;
  unsigned xcr0Low = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  return (xcr0Low & 0xE6u) == 0xE6u;
}
#endif

}  // namespace

DigestVectors AllowedDigestVectors() {
  static const DigestVectors allowed = ReadAllowedDigestVectors();
  return allowed;
}

bool Avx2LanesAvailable() {
#if defined(TESSALY_HAS_CPUID) && defined(TESSALY_AVX2_LANES)
  static const bool available = CpuHasAvx2();
  return available && AllowedDigestVectors() >= DigestVectors::Avx2;
#else
  return false;
#endif
}

bool Avx512LanesAvailable() {
#if defined(TESSALY_HAS_CPUID) && defined(TESSALY_AVX2_LANES)
  static const bool available = CpuHasAvx512Vl();
  return available && AllowedDigestVectors() == DigestVectors::All;
#else
  return false;
#endif
}

}  // namespace tessaly
