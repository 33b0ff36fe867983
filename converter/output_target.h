// output_target.h - what the output path may name: nothing yet, or a
// regular file that is not the recording.
#pragma once

#include <string_view>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

/// Refuses an output path that names the recording itself (by identity, so
/// through links and other spellings of the path too) or that exists and is
/// not a regular file (a folder, a device, a link): the MP4 would replace
/// the recording, or the device or link would become a file.
base::Error checkOutputTarget(const base::FileStamp& recording, std::string_view output);

}  // namespace kd::converter
