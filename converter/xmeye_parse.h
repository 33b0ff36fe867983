// xmeye_parse.h - the XMeye-style frame stream: frames introduced by
// 00 00 01 and a kind byte (F9 time mark, FA audio, FC video with time,
// FD video), little-endian fields, offsets from the start code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "base/error.h"
#include "converter/carry_reader.h"

namespace kd::converter {

inline constexpr size_t kXMStartCodeSize = 3;  // 00 00 01
inline constexpr size_t kXMKindOffset = 3;
inline constexpr uint8_t kXMTimeMark = 0xF9;
inline constexpr uint8_t kXMAudio = 0xFA;
inline constexpr uint8_t kXMVideoWithTime = 0xFC;
inline constexpr uint8_t kXMVideo = 0xFD;

// F9: a time mark, exactly its header.
inline constexpr size_t kXMTimeMarkSize = 24;
inline constexpr size_t kXMTimeMarkTimeOffset = 8;
// FA: audio, a 16-bit payload length.
inline constexpr size_t kXMAudioHeaderSize = 8;
inline constexpr size_t kXMAudioLengthOffset = 6;
// FC: video with a time.
inline constexpr size_t kXMVideoWithTimeHeaderSize = 16;
inline constexpr size_t kXMVideoWithTimeTimeOffset = 8;
inline constexpr size_t kXMVideoWithTimeLengthOffset = 12;
// FD: video.
inline constexpr size_t kXMVideoHeaderSize = 8;
inline constexpr size_t kXMVideoLengthOffset = 4;

/// A video payload announced above this is a damaged length, not a frame;
/// it bounds what an incomplete frame can make the carry buffer hold.
inline constexpr uint32_t kXMMaxVideoPayload = 16u << 20;  // 16 MiB
/// Bytes without a frame kept between reads.
inline constexpr size_t kXMTailKeep = 65536;
/// The audio is G.711 at 8 kHz, one byte a sample.
inline constexpr double kXMAudioBytesPerSecond = 8000;
/// Reads of the input, and the carry buffer's starting capacity.
inline constexpr CarryLayout kXMCarryLayout = {
    .readSize = 1 << 20, .capacity = (1 << 20) + kXMTailKeep, .tailKeep = kXMTailKeep};

/// A frame-rate figure rounded to 1/1000, as the votes are counted.
double roundRateKey(double rate);

/// Frame-rate samples counted by their key (rounded to 1/1000): only the
/// counts decide, so the samples themselves need not be kept. Each key also
/// sums the frames and the time of its intervals.
class FrameRateVotes {
 public:
  /// Frames over a time that need not be whole.
  struct Interval {
    uint64_t frames = 0;
    double time = 0;
  };

  /// `frames` over `time` (> 0), one interval between two marks.
  void add(uint64_t frames, uint64_t time);
  /// A sample without its interval.
  void add(double sample);
  bool empty() const { return keys_.empty(); }
  /// The key with the highest count; the larger key among equals.
  double winner() const;
  /// All frames over all the time of the intervals whose keys lie near the
  /// winner (within a quarter of it, and at least 1): the whole stream's
  /// rate, without the cut seconds at its ends or a jump of the clock.
  /// Rounded as the keys are; 0 without intervals. `last`, an interval that
  /// no mark closed, counts too when it lies near the winner, without a vote.
  double pooledRate(std::optional<Interval> last = std::nullopt) const;

 private:
  struct Key {
    uint64_t count = 0;
    uint64_t frames = 0;
    uint64_t time = 0;
  };
  std::map<double, Key> keys_;
};

using ByteSink = std::function<base::Error(std::span<const uint8_t>)>;

/// The frame parser with its state for one stream; fed the carried bytes
/// after each read (see readCarried).
class XMFrameParser {
 public:
  XMFrameParser(ByteSink video, ByteSink audio)
      : video_(std::move(video)), audio_(std::move(audio)) {}

  /// Parses `buffer`; the step says what to carry to the next call. With
  /// `final`, an incomplete frame is dropped.
  base::Result<ScanStep> parse(std::span<const uint8_t> buffer, bool final);

  uint64_t videoFrames() const { return videoFrames_; }
  uint64_t audioFrames() const { return audioFrames_; }
  const FrameRateVotes& votes() const { return votes_; }
  /// The stream's frame rate: the votes' winner, unless the whole stream's
  /// rate (FrameRateVotes::pooledRate) differs from it by more than 1 %, as
  /// a rate between whole numbers does, whose seconds split the vote; then
  /// that rate. The whole stream includes its last interval, which no mark
  /// closes, when the sound tells where the stream ends. 0 when there is no
  /// sample.
  double frameRate() const;

 private:
  std::optional<FrameRateVotes::Interval> lastInterval() const;
  void takeSample(uint32_t time);
  void moveMark(uint32_t time);

  ByteSink video_;
  ByteSink audio_;
  bool f9Seen_ = false;    // an F9 frame occurred earlier in the stream
  bool started_ = false;   // an FC frame has been written
  uint32_t markTime_ = 0;  // where the current measuring interval began
  uint64_t framesSinceMark_ = 0;
  uint32_t startTime_ = 0;  // the first written FC frame's time, where the sound starts
  uint64_t audioBytes_ = 0;
  FrameRateVotes votes_;
  uint64_t videoFrames_ = 0;
  uint64_t audioFrames_ = 0;
};

}  // namespace kd::converter
