// xmeye_fuzz.cpp - the XMeye frame parser over any bytes. Parsed through
// parseXM's read loop in reads of any size, a stream must give exactly what
// one parse over the whole of it, held in a buffer of its exact size, gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/byte_source.h"
#include "converter/carry_reader.h"
#include "converter/fuzz_input.h"
#include "converter/xmeye_parse.h"

namespace {

using namespace kd::converter;

struct Outcome {
  std::vector<uint8_t> video;
  std::vector<uint8_t> audio;
  uint64_t videoFrames = 0;
  uint64_t audioFrames = 0;
  double frameRate = 0;
  bool operator==(const Outcome&) const = default;
};

struct Collector {
  Outcome outcome;
  XMFrameParser parser{[this](std::span<const uint8_t> b) {
                         outcome.video.insert(outcome.video.end(), b.begin(), b.end());
                         return kd::base::Error();
                       },
                       [this](std::span<const uint8_t> b) {
                         outcome.audio.insert(outcome.audio.end(), b.begin(), b.end());
                         return kd::base::Error();
                       }};
  Outcome finish() {
    outcome.videoFrames = parser.videoFrames();
    outcome.audioFrames = parser.audioFrames();
    outcome.frameRate = parser.frameRate();
    return outcome;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  const size_t readSize = takeSize(bytes, 256, 65791, 1 << 20);

  Collector whole;
  const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
  if (!whole.parser.parse(exact, true).ok()) __builtin_trap();

  Collector pieces;
  MemorySource source(bytes, readSize);
  kd::base::Error err = readCarried(
      source, kXMCarryLayout, [&](auto b, bool final) { return pieces.parser.parse(b, final); });
  if (err) __builtin_trap();
  if (!(pieces.finish() == whole.finish())) __builtin_trap();
  return 0;
}
