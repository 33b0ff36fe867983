// access_unit_splitter.h - a raw H.264/H.265 stream cut into access units.
//
// libavformat's raw demuxers copy the file into small packets and parse them
// on the thread that reads. The splitter runs FFmpeg's own parser over the
// file's blocks where they lie, set up and driven as libavformat drives it,
// so that the access units and their key flags are the ones it would give.
//
// Two things it does that libavformat does not. The parser holds a unit
// whole until the next one begins, so a unit may take at most a fixed
// budget of memory; a larger one ends the cut with a failure. And three zero
// bytes in a row never occur inside a NAL unit: a long run of zeros is
// padding (a recorder's pre-allocated file, written only in part), and
// after the first `zeroRunKept` of them the rest never reaches the parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "base/error.h"
#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

/// The most one access unit may take; far above any real 8K key frame.
inline constexpr size_t kMaxAccessUnitBytes = size_t{32} << 20;
/// Zeros of a run kept as they are; recorders pad units far less than this.
inline constexpr size_t kZeroRunKeptBytes = 4096;

struct AccessUnitLimits {
  size_t maxUnitBytes = kMaxAccessUnitBytes;
  size_t zeroRunKept = kZeroRunKeptBytes;  ///< at least 3
};

class AccessUnitSplitter {
 public:
  using Limits = AccessUnitLimits;

  /// Takes each access unit; false to stop. Its pts is the picture's order
  /// count as the parser found it; it has no dts.
  using Sink = std::function<bool(PacketPtr)>;

  static base::Result<AccessUnitSplitter> Create(AVCodecID codec, const Limits& limits = {});

  /// Cuts `bytes`, the stream's next, found at `offset` in the file, and
  /// hands over each unit they complete. False once the sink said stop.
  /// As for any FFmpeg parser, AV_INPUT_BUFFER_PADDING_SIZE bytes after
  /// `bytes` must be readable, zeros best.
  base::Result<bool> Feed(std::span<const uint8_t> bytes, int64_t offset, const Sink& sink);
  /// Hands over the unit still held at the stream's end.
  base::Result<bool> Finish(const Sink& sink);

  /// The failure for a unit over `maxUnitBytes`.
  static base::Error TooLarge(size_t maxUnitBytes);

 private:
  AccessUnitSplitter(ParserPtr parser, CodecContextPtr context, const Limits& limits)
      : parser_(std::move(parser)), context_(std::move(context)), limits_(limits) {}
  // How many of `bytes` go to the parser before a zero run reaches its kept
  // length; sets `reached` when one does.
  size_t UntilLongZeroRun(std::span<const uint8_t> bytes, bool& reached) const;
  base::Result<bool> ParseAll(std::span<const uint8_t> bytes, int64_t offset, const Sink& sink);
  base::Result<bool> Parse(const uint8_t* data, int size, int64_t offset, const Sink& sink);

  ParserPtr parser_;
  CodecContextPtr context_;  // the parser's notes on the stream go here
  Limits limits_;
  size_t held_ = 0;     // bytes the parser took and has not given back in a unit
  size_t zeroRun_ = 0;  // zeros at the end of what the parser took, up to the kept length
  bool skippingZeros_ = false;
};

}  // namespace kd::kdffmpeg
