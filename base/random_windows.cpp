// random_windows.cpp - random bytes from the system's preferred generator.
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <cstdint>

#include "base/error.h"

namespace kd::base {

Error SystemRandomBytes(uint8_t* out, size_t size) {
  const NTSTATUS status =
      BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) {
    return Error::Fail("BCryptGenRandom failed: status " +
                       std::to_string(static_cast<unsigned long>(status)));
  }
  return {};
}

}  // namespace kd::base
