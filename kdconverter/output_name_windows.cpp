// output_name_windows.cpp - the system's own case mapping.
#include <windows.h>

#include "base/utf.h"
#include "kdconverter/output_name.h"

namespace kd::app {

std::string upperCase(std::string_view text) {
  std::wstring wide = base::Utf8ToWide(text);
  // Empty input returns at once without calling the system.
  if (wide.empty()) return {};
  std::wstring up(wide.size(), L'\0');
  // The invariant locale keeps the mapping independent of the user's locale; the buffer has the
  // input's length.
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                              int(wide.size()), up.data(), int(up.size()), nullptr, nullptr, 0);
  // On failure the text is returned unmapped.
  if (n <= 0) return std::string(text);
  up.resize(size_t(n));
  return base::WideToUtf8(up);
}

}  // namespace kd::app
