// byte_search.h - finding a short byte pattern (a start code) in a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kd::converter {

/// The offset of the first occurrence of `pattern` that begins at or after
/// `from`, or b.size() if there is none. Searches for the pattern's last
/// byte with memchr, then checks the bytes before it.
inline size_t findBytes(std::span<const uint8_t> b, size_t from, std::span<const uint8_t> pattern) {
  const size_t n = b.size();
  const size_t last = pattern.size() - 1;
  size_t p = from + last;
  while (p < n) {
    const void* hit = std::memchr(b.data() + p, pattern[last], n - p);
    if (hit == nullptr) return n;
    p = static_cast<size_t>(static_cast<const uint8_t*>(hit) - b.data());
    if (std::memcmp(b.data() + p - last, pattern.data(), last) == 0) return p - last;
    ++p;
  }
  return n;
}

}  // namespace kd::converter
