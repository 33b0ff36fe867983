// video_clock.h - presentation times for the copied video.
//
// Raw streams carry no times: their frames follow one another at the frame
// rate given, each shown as many frames after its decode time as its own
// times (counted in frames) say. A program stream carries its own, and the rate given only steps
// over frames that come without one, whose time would go back, or that would
// last longer than an MP4 can hold a picture (an hour). Either way the MP4's
// video starts at its first key frame, at time 0.
#pragma once

#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

class VideoClock {
 public:
  /// Frames one after another at `frameRate`.
  static VideoClock ConstantRate(AVRational frameRate);
  /// The stream's own times in `timeBase`; `frameRate` where they fail.
  static VideoClock StreamTimes(AVRational timeBase, AVRational frameRate);

  /// The time base of the times given out.
  AVRational TimeBase() const { return timeBase_; }

  /// Times the next frame in decode order: pts, dts and duration.
  void Stamp(AVPacket* packet);

  /// Makes `first`, the frame stamped last, the MP4's first, shown at time 0;
  /// later frames are timed from it. Gives the time since the first frame
  /// stamped, in seconds: the span of the frames dropped before it.
  double Start(AVPacket* first);

 private:
  VideoClock(AVRational timeBase, int64_t step, int64_t longest, bool streamTimes)
      : timeBase_(timeBase), step_(step), longest_(longest), streamTimes_(streamTimes) {}

  AVRational timeBase_;
  int64_t step_;     // one frame at the rate given, in timeBase_
  int64_t longest_;  // the longest a picture may last, in timeBase_
  bool streamTimes_;
  bool stamped_ = false;
  int64_t last_ = 0;  // dts of the frame stamped last, before the shift to the start
  bool anchored_ = false;
  int64_t offset_ = 0;  // from the stream's times to ours
  int64_t origin_ = 0;  // our decode time of the MP4's first frame
  int64_t shift_ = 0;   // how much later than decoded that frame is shown
};

}  // namespace kd::kdffmpeg
