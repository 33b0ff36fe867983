// video_clock.cpp - frame times from the stream or from the rate given.
#include "kdffmpeg/video_clock.h"

#include <algorithm>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace kd::kdffmpeg {

namespace {

// The MP4 keeps each sample's duration in 32 bits of its track's clock.
constexpr int64_t kLongestPictureSeconds = 3600;

}  // namespace

VideoClock VideoClock::ConstantRate(AVRational frameRate) {
  return VideoClock(av_inv_q(frameRate), 1, 1, false);
}

VideoClock VideoClock::StreamTimes(AVRational timeBase, AVRational frameRate) {
  const int64_t step = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(frameRate), timeBase));
  const int64_t longest = av_rescale_q(kLongestPictureSeconds, {1, 1}, timeBase);
  return VideoClock(timeBase, step, std::max(step, longest), true);
}

void VideoClock::Stamp(AVPacket* packet) {
  const int64_t given = !streamTimes_                   ? AV_NOPTS_VALUE
                        : packet->dts != AV_NOPTS_VALUE ? packet->dts
                                                        : packet->pts;
  int64_t dts;
  if (given != AV_NOPTS_VALUE && anchored_ && given + offset_ > last_ &&
      given + offset_ - last_ <= longest_) {
    dts = given + offset_;
  } else {
    // No time, or one that goes back or leaps (a clock reset): one frame on,
    // and a fresh anchor so that the frames after keep the stream's spacing.
    dts = stamped_ ? last_ + step_ : 0;
    if (given != AV_NOPTS_VALUE) {
      offset_ = dts - given;
      anchored_ = true;
    }
  }
  int64_t pts = dts;
  if (packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE) {
    // Reordered pictures keep their distance from the decode time; a raw
    // stream's times count frames.
    const int64_t distance = packet->pts - packet->dts;
    pts = std::max(dts, dts + (streamTimes_ ? distance : distance * step_));
  }
  // The muxer times every sample but the last by the next one's dts; the
  // last lasts as long as the one before it.
  packet->duration = stamped_ ? dts - last_ : step_;
  stamped_ = true;
  last_ = dts;
  packet->dts = dts - origin_ - shift_;
  packet->pts = pts - origin_ - shift_;
}

double VideoClock::Start(AVPacket* first) {
  origin_ = last_;
  // A first picture shown after it is decoded (pictures reordered) is shown
  // at 0 all the same: the pictures' decode times begin below it.
  shift_ = first->pts - first->dts;
  first->dts -= origin_ + shift_;
  first->pts -= origin_ + shift_;
  return static_cast<double>(origin_) * av_q2d(timeBase_);
}

}  // namespace kd::kdffmpeg
