// environment_windows.cpp - environment variables through their UTF-16 names.
#include <windows.h>

#include "base/environment.h"
#include "base/os_error.h"
#include "base/utf.h"

namespace kd::base {

std::optional<std::string> GetEnv(std::string_view name) {
  const std::wstring wideName = Utf8ToWide(name);
  // The buffer starts at 256 wide characters and grows to whatever the call says it needs.
  std::wstring value(256, L'\0');
  for (;;) {
    // Cleared first because 0 is ambiguous: only ERROR_ENVVAR_NOT_FOUND means unset, and anything
    // else gives an empty value.
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // When the value fits, length excludes the terminator, so a 5-character value in a 256 buffer
    // gives 5 and is cut to that.
    if (length < value.size()) {
      value.resize(length);
      return WideToUtf8(value);
    }
    // Too small: a 300-character value returns 301, the buffer grows to 301, and the next round
    // gets 300.
    value.resize(length);  // the size needed, with its terminator
  }
}

Error SetEnv(std::string_view name, std::string_view value) {
  if (!SetEnvironmentVariableW(Utf8ToWide(name).c_str(), Utf8ToWide(value).c_str())) {
    return Error::Fail("SetEnvironmentVariable " + std::string(name) + ": " +
                       SystemErrorText(GetLastError()));
  }
  return {};
}

Error UnsetEnv(std::string_view name) {
  // A variable that is already absent counts as removed.
  if (!SetEnvironmentVariableW(Utf8ToWide(name).c_str(), nullptr) &&
      GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    return Error::Fail("SetEnvironmentVariable " + std::string(name) + ": " +
                       SystemErrorText(GetLastError()));
  }
  return {};
}

}  // namespace kd::base
