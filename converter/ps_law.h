// ps_law.h - the G.711 law of a program stream's audio, judged on its first
// audio packet with a payload.
#pragma once

#include <string>

#include "converter/byte_source.h"

namespace kd::converter {

/// "pcm_alaw" or "pcm_mulaw", judged on the first audio packet with a
/// payload in the first 4 MiB that `input` gives from where it stands;
/// "pcm_alaw" when there is none or reading fails. The file and memory forms
/// of the detection read through this one.
std::string detectG711(ByteSource& input);

}  // namespace kd::converter
