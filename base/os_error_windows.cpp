// os_error_windows.cpp - GetLastError() texts as Windows words them.
#include <windows.h>

#include "base/os_error.h"
#include "base/utf.h"

namespace kd::base {

std::string SystemErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "Windows error " + std::to_string(code);
  std::wstring wide(text, length);
  LocalFree(text);
  // The system ends its texts with a line break that has no place in a message.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
    wide.pop_back();
  }
  return WideToUtf8(wide);
}

unsigned long LastSystemError() { return GetLastError(); }

}  // namespace kd::base
