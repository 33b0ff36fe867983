// sample_framer.h - the G.711 decoder's samples as the AAC encoder's frames.
//
// Decoded G.711 is interleaved 16-bit; the encoder takes planar float in
// frames of its own size. Without filters this is all the audio needs, so it
// is done here rather than by a filter graph, with the same float values
// and the same frames: full ones, then the shorter rest at the end.
#pragma once

#include <cstdint>
#include <functional>

#include "base/error.h"
#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

class SampleFramer {
 public:
  /// Receives each frame made, to encode; it may keep a reference to it.
  using FrameSink = std::function<base::Error(AVFrame*)>;

  /// Frames for `encoder`'s size, rate and channels; pts count samples from 0.
  explicit SampleFramer(const AVCodecContext* encoder);

  /// Adds a decoded interleaved 16-bit frame with the encoder's channels,
  /// handing on each frame it fills.
  base::Error Add(const AVFrame* decoded, const FrameSink& sink);

  /// Hands on the samples left as a last, shorter frame, if there are any.
  base::Error Flush(const FrameSink& sink);

 private:
  base::Error Send(const FrameSink& sink);

  const AVCodecContext* encoder_;
  FramePtr pending_;
  int filled_ = 0;
  int64_t nextPts_ = 0;
};

}  // namespace kd::kdffmpeg
