// access_unit_splitter.h - a raw H.264/H.265 stream cut into access units.
//
// libavformat's raw demuxers copy the file into small packets and parse them
// on the thread that reads. The splitter runs FFmpeg's own parser over the
// file's blocks where they lie, set up and driven as libavformat drives it,
// so that the access units and their key flags are the ones it would give.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/error.h"
#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

class AccessUnitSplitter {
 public:
  /// Takes each access unit; false to stop.
  using Sink = std::function<bool(PacketPtr)>;

  static base::Result<AccessUnitSplitter> Create(AVCodecID codec);

  /// Cuts `bytes`, the stream's next, found at `offset` in the file, and
  /// hands over each unit they complete. False once the sink said stop.
  /// As for any FFmpeg parser, AV_INPUT_BUFFER_PADDING_SIZE bytes after
  /// `bytes` must be readable, zeros best.
  base::Result<bool> Feed(std::span<const uint8_t> bytes, int64_t offset, const Sink& sink);
  /// Hands over the unit still held at the stream's end.
  base::Result<bool> Finish(const Sink& sink);

 private:
  AccessUnitSplitter(ParserPtr parser, CodecContextPtr context)
      : parser_(std::move(parser)), context_(std::move(context)) {}
  base::Result<bool> Parse(const uint8_t* data, int size, int64_t offset, const Sink& sink);

  ParserPtr parser_;
  CodecContextPtr context_;  // the parser's notes on the stream go here
};

}  // namespace kd::kdffmpeg
