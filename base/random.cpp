// random.cpp - random bytes into name characters.
#include "base/random.h"

#include <cstdint>
#include <vector>

namespace kd::base {

Error SystemRandomBytes(uint8_t* out, size_t size);  // random_posix/_windows.cpp

Result<std::string> RandomToken(size_t length) {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
  // 252 is the largest multiple of 36 below 256: rejecting bytes above it
  // keeps every character equally likely.
  constexpr unsigned kLimit = 256 / kAlphabetSize * kAlphabetSize;
  std::string token;
  std::vector<uint8_t> bytes(length * 2 + 8);
  while (token.size() < length) {
    if (auto err = SystemRandomBytes(bytes.data(), bytes.size())) return err;
    for (uint8_t b : bytes) {
      if (b >= kLimit) continue;
      token += kAlphabet[b % kAlphabetSize];
      if (token.size() == length) break;
    }
  }
  return token;
}

}  // namespace kd::base
