// fuzz_input.h - how the fuzzers take their reading sizes from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kd::converter {

/// A size in [min, max] chosen by the input's last two bytes, which are then
/// dropped (so a seed recording still parses from its start); `fallback`
/// when the input is shorter.
inline size_t takeSize(std::span<const uint8_t>& bytes, size_t min, size_t max, size_t fallback) {
  if (bytes.size() < 2) return fallback;
  const size_t value = size_t{bytes[bytes.size() - 2]} << 8 | bytes.back();
  bytes = bytes.first(bytes.size() - 2);
  return min + value % (max - min + 1);
}

}  // namespace kd::converter
