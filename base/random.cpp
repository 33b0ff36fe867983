// random.cpp - random bytes into name characters.
#include "base/random.h"

#include <cassert>
#include <cstdint>
#include <vector>

namespace kd::base {

Error SystemRandomBytes(uint8_t* out, size_t size);  // random_posix/_windows.cpp

Result<std::string> RandomToken(size_t length, std::string_view alphabet) {
  assert(!alphabet.empty() && alphabet.size() <= 256);
  const auto size = static_cast<unsigned>(alphabet.size());
  // Rejecting the bytes from the largest multiple of the alphabet's size
  // on keeps every character equally likely (for 36 characters: 252).
  const unsigned limit = 256 / size * size;
  std::string token;
  std::vector<uint8_t> bytes(length * 2 + 8);
  while (token.size() < length) {
    if (auto err = SystemRandomBytes(bytes.data(), bytes.size())) return err;
    for (uint8_t b : bytes) {
      if (b >= limit) continue;
      token += alphabet[b % size];
      if (token.size() == length) break;
    }
  }
  return token;
}

}  // namespace kd::base
