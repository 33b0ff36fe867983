// punycode.cpp - Punycode labels and the Unicode form of host names.
#include "shell/punycode.h"

#include <cstdint>

#include "base/path.h"
#include "base/utf.h"

namespace kd::shell {

base::Result<std::string> decodePunycode(std::string_view input) {
  constexpr uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
  auto fail = [] { return base::Error::Fail("invalid Punycode"); };
  // The first delta is divided by damp and later ones halved, then the result grows by delta over
  // the code points so far.
  auto adapt = [&](uint32_t delta, uint32_t points, bool first) {
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    uint32_t k = 0;
    while (delta > ((base - tmin) * tmax) / 2) {
      delta /= base - tmin;
      k += base;
    }
    return k + (base - tmin + 1) * delta / (delta + skew);
  };
  std::u32string out;
  // Everything before the last '-' is copied as plain characters and must be ASCII; with no '-',
  // the whole input is encoded deltas.
  size_t b = input.rfind('-');
  size_t pos = 0;
  if (b != std::string_view::npos) {
    for (size_t i = 0; i < b; ++i) {
      if (uint8_t(input[i]) >= 0x80) return fail();
      out.push_back(char32_t(input[i]));
    }
    pos = b + 1;
  }
  uint32_t n = 128, i = 0, bias = 72;
  while (pos < input.size()) {
    uint32_t oldi = i, w = 1;
    // Each delta is a base-36 number: letters are digits 0 to 25 in either case, '0' to '9' are 26
    // to 35, and a digit below t, clamped between tmin and tmax around bias, ends it. Overflow of
    // i or w fails.
    for (uint32_t k = base;; k += base) {
      if (pos >= input.size()) return fail();
      char c = input[pos++];
      uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = uint32_t(c - '0') + 26;
      } else if (c >= 'a' && c <= 'z') {
        digit = uint32_t(c - 'a');
      } else if (c >= 'A' && c <= 'Z') {
        digit = uint32_t(c - 'A');
      } else {
        return fail();
      }
      if (digit > (UINT32_MAX - i) / w) return fail();
      i += digit * w;
      uint32_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
      if (digit < t) break;
      if (w > UINT32_MAX / (base - t)) return fail();
      w *= base - t;
    }
    // Each wrap of i past points raises the code point n, which must be a valid non-surrogate.
    uint32_t points = uint32_t(out.size()) + 1;
    bias = adapt(i - oldi, points, oldi == 0);
    if (i / points > UINT32_MAX - n) return fail();
    n += i / points;
    i %= points;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return fail();
    out.insert(out.begin() + i, char32_t(n));
    ++i;
  }
  return base::Utf32ToUtf8(out);
}

base::Result<std::string> unicodeHost(std::string_view host) {
  // Bracketed literals are returned unchanged; other hosts split at dots, and each label starting
  // "xn--" in any case is decoded, so an empty host stays empty.
  if (!host.empty() && host[0] == '[') return std::string(host);
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t dot = host.find('.', start);
    std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.size() >= 4 && base::AsciiLower(label.substr(0, 4)) == "xn--") {
      base::Result<std::string> decoded = decodePunycode(label.substr(4));
      if (!decoded) return base::Error::Fail("idna: invalid label \"" + std::string(label) + "\"");
      out += *decoded;
    } else {
      out += label;
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

}  // namespace kd::shell
