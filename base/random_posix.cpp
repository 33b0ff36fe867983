// random_posix.cpp - random bytes from getrandom().
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "base/error.h"
#include "base/os_error.h"

namespace kd::base {

Error SystemRandomBytes(uint8_t* out, size_t size) {
  while (size > 0) {
    // getrandom may return fewer bytes than asked, so the loop runs until size reaches zero; a
    // call interrupted by a signal is retried.
    const ssize_t got = ::getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error::Fail("getrandom: " + SystemErrorText(errno));
    }
    out += got;
    size -= static_cast<size_t>(got);
  }
  return {};
}

}  // namespace kd::base
