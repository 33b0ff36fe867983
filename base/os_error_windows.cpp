// os_error_windows.cpp - GetLastError() texts as Windows words them.
#include <windows.h>

#include "base/os_error.h"
#include "base/utf.h"

namespace kd::base {

std::string SystemErrorText(unsigned long code, const SystemTextForm& form) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide;
  if (length > 0 && text != nullptr) wide.assign(text, length);
  if (text != nullptr) LocalFree(text);
  // The system ends its texts with a line break that has no place in a message.
  auto trailing = [&form](wchar_t c) {
    return c == L'\n' || c == L'\r' || c == L' ' || (form.dropFinalPeriod && c == L'.');
  };
  while (!wide.empty() && trailing(wide.back())) wide.pop_back();
  if (wide.empty()) return std::string(form.unknownPrefix) + std::to_string(code);
  return WideToUtf8(wide);
}

unsigned long LastSystemError() { return GetLastError(); }

}  // namespace kd::base
