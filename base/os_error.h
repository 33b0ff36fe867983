// os_error.h - the operating system's own error texts.
//
// A failed system call's code is read right after the call and turned into
// the system's wording here; callers wrap it with the operation and path.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::base {

/// How a caller places the system's text in its message.
struct SystemTextForm {
  /// Drops the system's closing period, for a text a message goes on after.
  bool dropFinalPeriod = false;
  /// Stands before the number when Windows has no text for the code; the
  /// C library words unknown codes itself.
  std::string_view unknownPrefix = "Windows error ";
};

/// The system's text for an error code (errno, or GetLastError() on Windows).
std::string SystemErrorText(unsigned long code, const SystemTextForm& form = {});

/// The error code of the calling thread's last failed system call.
unsigned long LastSystemError();

/// "<op> <path>: <system text>", the shape every file failure takes.
inline Error PathError(std::string_view op, std::string_view path, unsigned long code) {
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += SystemErrorText(code);
  return Error::Fail(std::move(text));
}

}  // namespace kd::base
