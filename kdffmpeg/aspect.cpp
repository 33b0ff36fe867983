// aspect.cpp - display aspect to sample aspect ratio.
#include "kdffmpeg/aspect.h"

namespace kd::kdffmpeg {

base::Result<AVRational> SampleAspectFor(const std::string& aspect, int width, int height) {
  AVRational display;
  if (aspect == "4:3") {
    display = {4, 3};
  } else if (aspect == "16:9") {
    display = {16, 9};
  } else {
    return base::Error::Fail("unsupported aspect ratio \"" + aspect + "\"");
  }
  if (width <= 0 || height <= 0) return base::Error::Fail("picture size is unknown");
  // display = (width * sar) / height, so sar = display * height / width.
  AVRational sar;
  av_reduce(&sar.num, &sar.den, int64_t{display.num} * height, int64_t{display.den} * width,
            1 << 20);
  return sar;
}

}  // namespace kd::kdffmpeg
