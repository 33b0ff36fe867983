// text.cpp - white-space trimming over UTF-8.
#include "kdconverter/text.h"

#include <cstdint>
#include <string>

namespace kd::app {

namespace {

bool isUnicodeSpace(uint32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the well-formed sequence at `i`, or returns 0 with `len` 1 for a
// stray byte, which is never white space.
uint32_t decodeAt(std::string_view s, size_t i, size_t& len) {
  const auto b = static_cast<uint8_t>(s[i]);
  len = 1;
  if (b < 0x80) return b;
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  uint32_t c = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const auto cont = static_cast<uint8_t>(s[i + k]);
    if ((cont & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cont & 0x3F);
  }
  len = n;
  return c;
}

}  // namespace

std::string_view trimSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t len = 0;
    if (!isUnicodeSpace(decodeAt(text, begin, len))) break;
    begin += len;
  }
  size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last sequence (at most four bytes).
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    size_t len = 0;
    const uint32_t c = decodeAt(text, start, len);
    if (start + len != end || !isUnicodeSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string oneLine(std::string_view text) {
  std::string out;
  bool gap = false;
  for (size_t i = 0; i < text.size();) {
    size_t len = 0;
    const uint32_t c = decodeAt(text, i, len);
    const bool stray = c == 0 && text[i] != '\0';
    if (!stray && (c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
      gap = true;
    } else {
      // A blank already beside the gap serves as its one blank.
      if (gap && !out.empty() && out.back() != ' ' && text[i] != ' ') out += ' ';
      gap = false;
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return std::string(trimSpace(out));
}

}  // namespace kd::app
