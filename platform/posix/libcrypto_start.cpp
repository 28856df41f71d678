#include "platform/posix/libcrypto_start.h"

#include <openssl/crypto.h>

namespace tessaly::platform {

void StartLibcrypto() {
  // The flags count only in the first call of the process into libcrypto, so every reader
  // calls this before anything else of libcrypto's.
  [[maybe_unused]] static const bool started =
      OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

}  // namespace tessaly::platform
