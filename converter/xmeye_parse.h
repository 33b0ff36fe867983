// xmeye_parse.h - the XMeye-style frame stream: frames introduced by
// 00 00 01 and a kind byte (F9 time mark, FA audio, FC video with time,
// FD video), little-endian fields, offsets from the start code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::converter {

/// A video payload announced above this is a damaged length, not a frame;
/// it bounds what an incomplete frame can make the carry buffer hold.
inline constexpr uint32_t kXMMaxVideoPayload = 16u << 20;  // 16 MiB
/// Bytes without a frame kept between reads.
inline constexpr size_t kXMTailKeep = 65536;

/// Frame-rate samples counted by their key (rounded to 1/1000): only the
/// counts decide, so the samples themselves need not be kept.
class FrameRateVotes {
 public:
  void add(double sample);
  bool empty() const { return counts_.empty(); }
  /// The key with the highest count; the larger key among equals.
  double winner() const;

 private:
  std::map<double, uint64_t> counts_;
};

using ByteSink = std::function<base::Error(std::span<const uint8_t>)>;

/// The frame parser with its state for one stream; fed the carry buffer
/// after each read.
class XMFrameParser {
 public:
  XMFrameParser(ByteSink video, ByteSink audio)
      : video_(std::move(video)), audio_(std::move(audio)) {}

  /// Parses `buffer` and returns the offset from which its bytes must be
  /// carried to the next call (buffer.size() for none). With `final`, nothing
  /// is carried.
  base::Result<size_t> parse(std::span<const uint8_t> buffer, bool final);

  uint64_t videoFrames() const { return videoFrames_; }
  uint64_t audioFrames() const { return audioFrames_; }
  const FrameRateVotes& votes() const { return votes_; }

 private:
  void takeSample(uint32_t time);

  ByteSink video_;
  ByteSink audio_;
  bool f9Seen_ = false;    // an F9 frame occurred earlier in the stream
  bool started_ = false;   // an FC frame has been written
  uint32_t markTime_ = 0;  // where the current measuring interval began
  uint64_t framesSinceMark_ = 0;
  FrameRateVotes votes_;
  uint64_t videoFrames_ = 0;
  uint64_t audioFrames_ = 0;
};

struct XMParseResult {
  std::string folder;  // holds both files; the caller removes all three
  std::string videoPath;
  std::string audioPath;
  double frameRate = 0;
};

/// Splits an XMeye stream into "video-*.h264" and "audio-*.alaw" in a new
/// temporary folder. On failure nothing is left behind.
base::Result<XMParseResult> parseXM(std::string_view input);

}  // namespace kd::converter
