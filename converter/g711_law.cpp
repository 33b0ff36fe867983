// g711_law.cpp - the law decision.
#include "converter/g711_law.h"

#include <algorithm>
#include <cstdlib>

namespace kd::converter {

namespace {

// The counting rule is taken as decisive when one kind of byte outnumbers
// the other this many times and makes up at least this share of the payload.
constexpr size_t kDecisiveRatio = 8;
constexpr size_t kDecisiveShareDivisor = 8;
// Smoothness must differ by more than this share to decide.
constexpr double kSmoothnessMargin = 0.05;

int decodeALaw(uint8_t code) {
  const int a = code ^ 0x55;
  int t = (a & 0x0F) << 4;
  const int segment = (a & 0x70) >> 4;
  if (segment == 0) {
    t += 8;
  } else {
    t = (t + 0x108) << (segment - 1);
  }
  return (a & 0x80) != 0 ? t : -t;
}

int decodeMuLaw(uint8_t code) {
  const int u = ~code & 0xFF;
  const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
  return (u & 0x80) != 0 ? 0x84 - t : t - 0x84;
}

// Sum of steps between neighbours relative to the signal's size: a tone
// decoded with the wrong law jumps between segments and scores far higher.
template <typename Decode>
double roughness(std::span<const uint8_t> bytes, Decode decode) {
  int64_t steps = 0;
  int64_t size = 1;
  int previous = decode(bytes[0]);
  for (uint8_t b : bytes) {
    const int x = decode(b);
    steps += std::abs(x - previous);
    size += std::abs(x);
    previous = x;
  }
  return static_cast<double>(steps) / static_cast<double>(size);
}

}  // namespace

size_t countByte(std::span<const uint8_t> bytes, uint8_t value) {
  return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), value));
}

namespace {

struct ByteClasses {
  size_t mids = 0;   // 0xD0..0xDA, around A-law's silence code 0xD5
  size_t highs = 0;  // 0xF0..0xFF, around µ-law's silence code 0xFF
};

ByteClasses classify(std::span<const uint8_t> payload) {
  ByteClasses classes;
  for (uint8_t b : payload) {
    if (b >= 0xD0 && b <= 0xDA) ++classes.mids;
    if (b >= 0xF0) ++classes.highs;
  }
  return classes;
}

}  // namespace

std::string countingRuleG711(std::span<const uint8_t> payload) {
  const ByteClasses classes = classify(payload);
  if (classes.highs > classes.mids) return "pcm_mulaw";
  if (countByte(payload, 0xFF) > 2 * countByte(payload, 0xD5)) return "pcm_mulaw";
  return "pcm_alaw";
}

std::string decideG711(std::span<const uint8_t> payload) {
  const auto [mids, highs] = classify(payload);
  const std::string counted = countingRuleG711(payload);

  const size_t more = std::max(mids, highs);
  const size_t fewer = std::min(mids, highs);
  const bool decisive =
      more >= kDecisiveRatio * fewer && more * kDecisiveShareDivisor >= payload.size() && more > 0;
  if (decisive || payload.size() < 2) return counted;

  const double aLaw = roughness(payload, decodeALaw);
  const double muLaw = roughness(payload, decodeMuLaw);
  if (aLaw < muLaw * (1 - kSmoothnessMargin)) return "pcm_alaw";
  if (muLaw < aLaw * (1 - kSmoothnessMargin)) return "pcm_mulaw";
  return counted;
}

}  // namespace kd::converter
