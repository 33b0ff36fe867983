// output_name_posix.cpp - case mapping where the names are not the system's
// own: Windows' rules, for tests and tools.
#include <locale.h>
#include <wctype.h>

#include "base/utf.h"
#include "kdconverter/output_name.h"

namespace kd::app {

std::string upperCase(std::string_view text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
  std::u16string wide = base::Utf8ToUtf16(text);
  // Windows maps each UTF-16 unit on its own; pairs stay as they are.
  for (char16_t& c : wide) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const wint_t up = utf8 ? towupper_l(c, utf8) : towupper(c);
    if (up <= 0xFFFF) c = char16_t(up);
  }
  return base::Utf16ToUtf8(wide);
}

}  // namespace kd::app
