// The processor's vector instructions that the digests may use, asked of the processor once
// at start-up. The environment variable TESSALY_DIGEST_VECTORS narrows the choice so that the
// plain code can be measured and tested on any processor:
//   off   plain code only;
//   sha   the SHA instructions for one stream, no lanes;
//   avx2  at most the 8-lane code of AVX2: the AVX2 lanes, or the SHA instructions on several
//         files side by side, and the SHA instructions for one stream (no AVX-512);
//   unset or anything else: whatever the processor has.
#pragma once

namespace tessaly {

enum class DigestVectors { Off, Sha, Avx2, All };

// The ceiling that TESSALY_DIGEST_VECTORS sets, read once.
DigestVectors AllowedDigestVectors();

// True when the processor and the system (which must save the wide registers) can run the
// 8-lane AVX2 code, this build has it, and the environment allows it.
bool Avx2LanesAvailable();

// True when, beyond that, the processor has AVX-512's foundation and its instructions for the
// 256-bit registers, the system saves the AVX-512 registers, and the environment allows all.
bool Avx512LanesAvailable();

}  // namespace tessaly
