// os_error_posix.cpp - errno texts.
#include <cerrno>
#include <cstring>

#include "base/os_error.h"

namespace kd::base {

std::string SystemErrorText(unsigned long code) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  return ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
}

unsigned long LastSystemError() { return static_cast<unsigned long>(errno); }

}  // namespace kd::base
