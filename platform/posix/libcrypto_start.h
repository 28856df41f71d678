// Starts libcrypto once for the process, before its first use by the signature readers.
#pragma once

namespace tessaly::platform {

// The host's OpenSSL configuration file is not read: a signature's outcome must not depend on
// the host it is checked on (a configuration may turn algorithms off, or load modules that an
// environment variable names), and reading it costs more than checking a few signatures.
// Nor is libcrypto torn down at exit, which every run would wait for: the process ends anyway.
// Cheap to call again.
void StartLibcrypto();

}  // namespace tessaly::platform
