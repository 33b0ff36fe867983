// fuzz_call.cpp - packing and unpacking a fuzzer input.
#include "kdffmpeg/fuzz_call.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kd::kdffmpeg {
namespace {

// Byte 0 modulo 3 indexes this list, so every byte value picks some codec: 4 % 3 = 1 gives 265.
constexpr std::array<int32_t, 3> kVideoCodecs = {264, 265, 0};
// The empty first choice is also what IndexOf falls back to for an aspect not listed.
constexpr std::array<const char*, 4> kAspects = {"", "4:3", "16:9", "5:4"};
// Three choice bytes and the unused byte, 8 for the frame rate, four 4-byte fields: 4 + 8 + 16 =
// 28.
constexpr size_t kHeaderBytes = 28;

// Little-endian read of `size` bytes at `at`: bytes 01 02 give 0x0201. Every caller here stays
// within the 28-byte header.
uint64_t GetLE(std::span<const uint8_t> bytes, size_t at, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= uint64_t{bytes[at + i]} << (8 * i);
  return value;
}

void PutLE(std::vector<uint8_t>& out, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A value missing from `choices` packs as index 0, so it reads back as the first choice rather
// than as itself.
template <typename Array, typename Value>
uint8_t IndexOf(const Array& choices, const Value& value) {
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == value) return static_cast<uint8_t>(i);
  }
  return 0;
}

}  // namespace

FuzzCall ParseFuzzCall(std::span<const uint8_t> input) {
  FuzzCall call;
  // Input too short for a header is taken as video alone, every other field at its default.
  if (input.size() < kHeaderBytes) {
    call.video.assign(input.begin(), input.end());
    return call;
  }
  call.videoCodec = kVideoCodecs[input[0] % kVideoCodecs.size()];
  call.aspect = kAspects[input[1] % kAspects.size()];
  // The raw byte goes through, so enhance ranges over 0 to 255, not just 0 and 1.
  call.enhance = input[2];
  call.frameRate = std::bit_cast<double>(GetLE(input, 4, 8));
  call.audioCodec = static_cast<int32_t>(GetLE(input, 12, 4));
  call.sampleRate = static_cast<int32_t>(GetLE(input, 16, 4));
  call.channels = static_cast<int32_t>(GetLE(input, 20, 4));
  const std::span<const uint8_t> rest = input.subspan(kHeaderBytes);
  // The stated audio length is capped by what follows the header: a length of 1000 with 10 bytes
  // left gives 10 audio bytes and no video.
  const size_t audioBytes = std::min<size_t>(GetLE(input, 24, 4), rest.size());
  call.audio.assign(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(audioBytes));
  call.video.assign(rest.begin() + static_cast<ptrdiff_t>(audioBytes), rest.end());
  return call;
}

std::vector<uint8_t> PackFuzzCall(const FuzzCall& call) {
  std::vector<uint8_t> out;
  out.push_back(IndexOf(kVideoCodecs, call.videoCodec));
  out.push_back(IndexOf(kAspects, call.aspect));
  out.push_back(static_cast<uint8_t>(call.enhance));
  // Byte 3 is written as zero so that the frame rate starts at offset 4, where ParseFuzzCall reads
  // it.
  out.push_back(0);
  PutLE(out, std::bit_cast<uint64_t>(call.frameRate), 8);
  PutLE(out, static_cast<uint32_t>(call.audioCodec), 4);
  PutLE(out, static_cast<uint32_t>(call.sampleRate), 4);
  PutLE(out, static_cast<uint32_t>(call.channels), 4);
  // This length is what ParseFuzzCall uses to split the trailing bytes into audio and video.
  PutLE(out, call.audio.size(), 4);
  out.insert(out.end(), call.audio.begin(), call.audio.end());
  out.insert(out.end(), call.video.begin(), call.video.end());
  return out;
}

}  // namespace kd::kdffmpeg
