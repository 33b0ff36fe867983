// os_error_posix.cpp - errno texts.
#include <cerrno>
#include <cstring>

#include "base/os_error.h"

namespace kd::base {

std::string SystemErrorText(unsigned long code, const SystemTextForm& form) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  std::string text = ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  if (form.dropFinalPeriod && !text.empty() && text.back() == '.') text.pop_back();
  return text;
}

unsigned long LastSystemError() { return static_cast<unsigned long>(errno); }

}  // namespace kd::base
