// ps_packets.h - locating audio packets (00 00 01 C0) in program-stream bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kd::converter {

inline constexpr size_t kPSAudioPayloadOffset = 16;  // start code, length, 10 header bytes

/// The offset of the first 00 00 01 C0 at or after `from`, or b.size().
inline size_t findAudioPacket(std::span<const uint8_t> b, size_t from) {
  const size_t n = b.size();
  size_t p = from + 3;
  while (p < n) {
    const void* hit = std::memchr(b.data() + p, 0xC0, n - p);
    if (hit == nullptr) return n;
    p = static_cast<size_t>(static_cast<const uint8_t*>(hit) - b.data());
    if (b[p - 1] == 1 && b[p - 2] == 0 && b[p - 3] == 0) return p - 3;
    ++p;
  }
  return n;
}

/// The end of the packet at `o` (6 + its length field), for o + 6 <= size.
inline uint64_t audioPacketEnd(std::span<const uint8_t> b, size_t o) {
  return uint64_t{o} + 6 + (size_t{b[o + 4]} << 8 | b[o + 5]);
}

}  // namespace kd::converter
