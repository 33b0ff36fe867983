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

/// What a file failure names before the system's text: by default the
/// call's own operation and the path it was given ("lock /tmp/x"). A caller
/// that knows the file by another name passes its own: the conversion
/// library names its output as its caller gave it, not by the host path.
struct FailureName {
  std::string_view op;
  std::string_view path;
  SystemTextForm form = {};
};

/// "<op> <path>: <system text>", the shape every file failure takes.
inline Error PathError(const FailureName& name, unsigned long code) {
  std::string text(name.op);
  text += ' ';
  text += name.path;
  text += ": ";
  text += SystemErrorText(code, name.form);
  return Error::Fail(std::move(text));
}
inline Error PathError(std::string_view op, std::string_view path, unsigned long code) {
  return PathError(FailureName{op, path}, code);
}

}  // namespace kd::base
