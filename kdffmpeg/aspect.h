// aspect.h - the display aspect the user asked for, as a sample aspect ratio.
#pragma once

#include <string>

extern "C" {
#include <libavutil/rational.h>
}

#include "base/error.h"

namespace kd::kdffmpeg {

/// The sample aspect ratio that makes a `width` x `height` picture display
/// at `aspect` ("4:3" or "16:9"), reduced.
base::Result<AVRational> SampleAspectFor(const std::string& aspect, int width, int height);

}  // namespace kd::kdffmpeg
