// av_error.h - FFmpeg's result codes as texts for error messages.
#pragma once

#include <string>

namespace kd::kdffmpeg {

/// FFmpeg's own wording of a negative result code.
std::string AvErrorText(int code);

}  // namespace kd::kdffmpeg
