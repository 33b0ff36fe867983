// system_error_windows.cpp - a failed system call's text, as the system
// words it.
#include <cstdio>
#include <string>

#include "base/utf.h"
#include "shell/window_windows.h"

namespace kd::shell {

std::string systemErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store a LocalAlloc'd pointer through the buffer
  // argument, hence the address of buf cast to wchar_t*; LocalFree below releases it.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) {
    std::wstring w(buf, n);
    // Trailing line breaks, spaces and periods are cut, e.g. "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!w.empty() &&
           (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) {
      w.pop_back();
    }
    text = base::WideToUtf8(w);
  }
  if (buf != nullptr) LocalFree(buf);
  // An unknown code, or text that trims to nothing, falls back to "error <code>", e.g. "error
  // 1234".
  if (text.empty()) {
    char num[32];
    std::snprintf(num, sizeof(num), "error %lu", static_cast<unsigned long>(code));
    text = num;
  }
  return text;
}

}  // namespace kd::shell
