// fuzz_call.h - one call of the library's entry, packed into a fuzzer input.
//
// Layout, little-endian: byte 0 picks the video codec (264, 265, 0), byte 1
// the aspect (none, "4:3", "16:9", "5:4"), byte 2 is the enhance value,
// byte 3 is not used; then the frame rate (64-bit float), the audio codec,
// the sample rate and the channels (signed 32-bit), and the audio's length
// (unsigned 32-bit). The audio bytes follow, and the video bytes are the rest.
// Every number goes to the library as it stands, hostile or not.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kd::kdffmpeg {

struct FuzzCall {
  int32_t videoCodec = 264;
  std::string aspect;  ///< empty: none
  int32_t enhance = 0;
  double frameRate = 25.0;
  int32_t audioCodec = 1;
  int32_t sampleRate = 8000;
  int32_t channels = 1;
  std::vector<uint8_t> audio;
  std::vector<uint8_t> video;
};

/// Reads a call from any bytes; missing fields keep their defaults.
FuzzCall ParseFuzzCall(std::span<const uint8_t> input);

/// The input that ParseFuzzCall reads back as `call` (for seeds). The video
/// codec and aspect must be among the choices above.
std::vector<uint8_t> PackFuzzCall(const FuzzCall& call);

}  // namespace kd::kdffmpeg
