// bytes.h - building byte strings in tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kd::test_support {

using Bytes = std::vector<uint8_t>;

// Concatenates the parts in order; an empty list gives empty bytes.
inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// For example, {1, 2} with times 2 gives {1, 2, 1, 2}; zero or a negative count gives empty bytes.
inline Bytes Repeat(const Bytes& part, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace kd::test_support
