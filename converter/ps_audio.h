// ps_audio.h - the audio of MPEG program streams with the "TDST" marker:
// G.711 in packets of stream 0xC0 (00 00 01 C0, a big-endian 16-bit length,
// 10 header bytes not interpreted, then the payload).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::converter {

struct ExtractResult {
  uint64_t written = 0;
  base::Error error;
};

/// Copies the payloads of all 0xC0 packets of `input` to a new file at
/// `output` (emptying an existing one). Returns the bytes written; on
/// failure also the error, with what was written until then.
ExtractResult extractMPEGPSAudio(std::string_view input, std::string_view output);

/// "pcm_alaw" or "pcm_mulaw", judged on the first audio packet with a
/// payload in the first 4 MiB; "pcm_alaw" when there is none or the input
/// cannot be read.
std::string detectG711(std::string_view input);

}  // namespace kd::converter
