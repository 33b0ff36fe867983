// sample_framer.cpp - 16-bit interleaved to planar float, frame by frame.
#include "kdffmpeg/sample_framer.h"

#include <algorithm>
#include <string>

#include "kdffmpeg/av_error.h"

namespace kd::kdffmpeg {
namespace {

// FFmpeg's own scale from 16-bit to float; a power of two, so exact.
constexpr float kS16ToFloat = 1.0f / (1 << 15);

}  // namespace

// The encoder's frame_size, rate, layout and format are read on every call, so the encoder must be
// opened before framing starts and must outlive this framer.
SampleFramer::SampleFramer(const AVCodecContext* encoder) : encoder_(encoder) {}

// Copies as many samples as fit into the pending frame, hands it on when full, and repeats until
// the piece is used up; with frame_size 1024 and 1000 already filled, a 700-sample piece sends one
// frame after 24 samples and leaves 676 pending.
base::Error SampleFramer::Add(const AVFrame* decoded, const FrameSink& sink) {
  const int channels = encoder_->ch_layout.nb_channels;
  // The interleaved stride below is the encoder's channel count, so a piece with any other count
  // would be read wrongly.
  if (decoded->format != AV_SAMPLE_FMT_S16 || decoded->ch_layout.nb_channels != channels) {
    return base::Error::Fail("audio decoding gave an unexpected sample format");
  }
  const auto* in = reinterpret_cast<const int16_t*>(decoded->data[0]);
  int from = 0;
  while (from < decoded->nb_samples) {
    // A frame is made only when samples arrive, so a piece that exactly fills one leaves nothing
    // pending for Flush.
    if (!pending_) {
      pending_ = NewFrame();
      if (!pending_) return base::Error::Fail("out of memory");
      pending_->format = encoder_->sample_fmt;
      pending_->sample_rate = encoder_->sample_rate;
      // The buffer is sized for a whole frame; Flush lowers nb_samples for the last one.
      pending_->nb_samples = encoder_->frame_size;
      if (int rc = av_channel_layout_copy(&pending_->ch_layout, &encoder_->ch_layout); rc < 0) {
        return base::Error::Fail("audio buffer failed: " + AvErrorText(rc));
      }
      if (int rc = av_frame_get_buffer(pending_.get(), 0); rc < 0) {
        return base::Error::Fail("audio buffer failed: " + AvErrorText(rc));
      }
      filled_ = 0;
    }
    const int count = std::min(decoded->nb_samples - from, encoder_->frame_size - filled_);
    for (int c = 0; c < channels; ++c) {
      auto* out = reinterpret_cast<float*>(pending_->extended_data[c]) + filled_;
      // Sample i of channel c sits at (from + i) * channels + c in the interleaved input.
      const int16_t* sample = in + static_cast<ptrdiff_t>(from) * channels + c;
      // -32768 becomes exactly -1.0f and 32767 becomes 32767/32768.
      for (int i = 0; i < count; ++i, sample += channels) out[i] = *sample * kS16ToFloat;
    }
    filled_ += count;
    from += count;
    if (filled_ == encoder_->frame_size) {
      if (auto err = Send(sink)) return err;
    }
  }
  return {};
}

base::Error SampleFramer::Flush(const FrameSink& sink) {
  if (!pending_ || filled_ == 0) return {};
  // Only the filled part is sent, so a 7-sample rest goes out as a 7-sample frame.
  pending_->nb_samples = filled_;
  return Send(sink);
}

base::Error SampleFramer::Send(const FrameSink& sink) {
  // With 1024-sample frames the pts run 0, 1024, 2048, and so on.
  pending_->pts = nextPts_;
  nextPts_ += pending_->nb_samples;
  // The encoder may hold on to this buffer; the next frame gets its own.
  FramePtr frame = std::move(pending_);
  filled_ = 0;
  return sink(frame.get());
}

}  // namespace kd::kdffmpeg
