// ps_convert.h - the program-stream path's steps: the audio copied out of
// the recording into a raw file, and its G.711 law.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

struct ExtractResult {
  uint64_t written = 0;
  base::Error error;
};

/// Copies the payloads of all 0xC0 packets of `input` to a new file at
/// `output` (emptying an existing one). Returns the bytes written; on
/// failure also the error, with what was written until then.
ExtractResult extractMPEGPSAudio(std::string_view input, std::string_view output);
/// The same over an input already open, read from where it stands; where it
/// stands after is not kept (Windows moves it, POSIX does not).
ExtractResult extractMPEGPSAudio(base::File& input, std::string_view output);

/// "pcm_alaw" or "pcm_mulaw", judged on the first audio packet with a
/// payload in the first 4 MiB; "pcm_alaw" when there is none or the input
/// cannot be read.
std::string detectG711(std::string_view input);
/// The same over an input already open, read from where it stands.
std::string detectG711(base::File& input);

}  // namespace kd::converter
