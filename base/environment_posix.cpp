// environment_posix.cpp - environment variables through the C library.
#include <cerrno>
#include <cstdlib>

#include "base/environment.h"
#include "base/os_error.h"

namespace kd::base {

std::optional<std::string> GetEnv(std::string_view name) {
  // getenv needs a NUL-terminated name, so the view is copied first, and the found text is copied
  // out at once.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Error SetEnv(std::string_view name, std::string_view value) {
  // The overwrite flag 1 replaces an existing value, and a failure names the variable and the
  // errno text.
  if (::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) != 0) {
    return Error::Fail("setenv " + std::string(name) + ": " + SystemErrorText(errno));
  }
  return {};
}

Error UnsetEnv(std::string_view name) {
  // Removing a variable that was never set still succeeds here.
  if (::unsetenv(std::string(name).c_str()) != 0) {
    return Error::Fail("unsetenv " + std::string(name) + ": " + SystemErrorText(errno));
  }
  return {};
}

}  // namespace kd::base
