// h264_sample_layout.h - H.264 packets put into the MP4 sample layout ahead
// of the muxer.
//
// Recorders' H.264 separates its NAL units with start codes; an MP4 sample
// prefixes each with its length. The mov muxer converts every packet itself,
// with a scan a few bytes at a time, and that scan took half of the writing
// thread's time. Converting just before it with memchr, in place where the
// codes are four bytes, and giving the track the configuration record the
// muxer would have built from the same parameter sets, writes the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

class H264SampleLayout {
 public:
  /// The conversion for a track of `params`; nothing when the muxer would
  /// convert nothing (not H.264, or lengths already) or makes no record of
  /// its parameter sets, so that the track is left to the muxer as it is.
  static std::optional<H264SampleLayout> For(const AVCodecParameters* params);

  /// The avcC record that the track takes in place of the parameter sets.
  std::span<const uint8_t> ConfigurationRecord() const { return record_; }

  /// Rewrites the packet's data as 4-byte lengths and NAL units, split where
  /// the muxer splits them. Data without a NAL unit leaves an empty packet,
  /// which the muxer skips and the next picture's time covers.
  base::Error Rewrite(AVPacket* packet);

 private:
  explicit H264SampleLayout(std::vector<uint8_t> record) : record_(std::move(record)) {}

  struct Unit {
    uint32_t start;
    uint32_t size;
  };

  std::vector<uint8_t> record_;
  std::vector<Unit> units_;  // reused from packet to packet
};

}  // namespace kd::kdffmpeg
