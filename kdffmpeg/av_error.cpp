// av_error.cpp - FFmpeg's result codes as texts.
#include "kdffmpeg/av_error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace kd::kdffmpeg {

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace kd::kdffmpeg
