// bv_parse.h - the recorders' BV container: a 64-byte file header, then
// frames of a 24-byte header and a payload, all little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "base/error.h"
#include "converter/byte_source.h"

namespace kd::converter {

inline constexpr uint32_t kBVMagic = 0x20151105;  // stored as 05 11 15 20

// The file header.
inline constexpr size_t kBVHeadSize = 64;
inline constexpr size_t kBVHeadMagicOffset = 0;
inline constexpr size_t kBVHeadStreamFlagsOffset = 7;
inline constexpr size_t kBVHeadVideoCodecOffset = 16;
inline constexpr size_t kBVHeadAudioCodecOffset = 28;
inline constexpr size_t kBVHeadSampleRateOffset = 32;
inline constexpr size_t kBVHeadChannelsOffset = 36;

// A frame header; the payload follows it.
inline constexpr size_t kBVFrameHeaderSize = 24;
inline constexpr std::array<uint8_t, 3> kBVFrameMagic = {0x10, 0x11, 0x15};
inline constexpr size_t kBVFrameTypeOffset = 3;
inline constexpr size_t kBVFramePayloadSizeOffset = 4;
inline constexpr size_t kBVFrameTimestampOffset = 8;
inline constexpr uint32_t kBVMaxPayload = 0x10000000;  // 256 MiB

inline constexpr uint8_t kBVFlagVideo = 1;
inline constexpr uint8_t kBVFlagAudio = 2;

// The header's video codecs; any other value is no usable video.
inline constexpr int32_t kBVVideoH264 = 0;
inline constexpr int32_t kBVVideoH265 = 3;
// The header's usable audio codecs, a range the library takes unchanged.
inline constexpr int32_t kBVAudioCodecFirst = 0;
inline constexpr int32_t kBVAudioCodecLast = 7;

// Frame types: audio, and video in two kinds (key frames and the rest) that
// the demultiplexer takes alike; any other type is skipped.
inline constexpr uint8_t kBVFrameAudio = 0;
inline constexpr uint8_t kBVFrameVideoKey = 1;
inline constexpr uint8_t kBVFrameVideoOther = 2;

struct BVHead {
  uint8_t streamFlags = 0;   // kBVFlagVideo, kBVFlagAudio
  int32_t videoCodec = 0;    // kBVVideoH264, kBVVideoH265 or unusable
  int32_t audioCodec = 0;    // usable from kBVAudioCodecFirst to kBVAudioCodecLast
  int32_t sampleRate = 0;    // 0 or negative stands for 8000
  int32_t channelsFlag = 0;  // not 0: two channels

  /// Whether the file announces video in a codec the library takes.
  bool usableVideo() const {
    return (streamFlags & kBVFlagVideo) != 0 &&
           (videoCodec == kBVVideoH264 || videoCodec == kBVVideoH265);
  }
  /// Whether the file announces audio in a codec the library takes.
  bool usableAudio() const {
    return (streamFlags & kBVFlagAudio) != 0 && audioCodec >= kBVAudioCodecFirst &&
           audioCodec <= kBVAudioCodecLast;
  }
};

struct BVFrameHeader {
  uint8_t type = 0;  // kBVFrameAudio, kBVFrameVideoKey, kBVFrameVideoOther or skipped
  uint32_t payloadSize = 0;
  uint64_t timestamp = 0;  // milliseconds

  bool isVideo() const { return type == kBVFrameVideoKey || type == kBVFrameVideoOther; }
  bool isAudio() const { return type == kBVFrameAudio; }
};

/// Decodes a file header; fails on a wrong magic.
base::Result<BVHead> decodeBVHead(std::span<const uint8_t, kBVHeadSize> bytes);
/// Decodes a frame header; fails on a wrong magic or an oversized payload.
base::Result<BVFrameHeader> decodeBVFrameHeader(std::span<const uint8_t, kBVFrameHeaderSize> bytes);

base::Result<BVHead> readBVHead(LendingSource& reader);

/// A frame's payload, handed out in pieces as the source lends them.
class BVPayload {
 public:
  BVPayload(LendingSource& reader, uint32_t size) : reader_(reader), left_(size), size_(size) {}
  /// Calls `sink` with each piece, in order, until the payload is consumed.
  base::Error forEachChunk(const std::function<base::Error(std::span<const uint8_t>)>& sink);
  /// Reads and drops what is left.
  base::Error skip();

 private:
  LendingSource& reader_;
  uint32_t left_;
  uint32_t size_;
};

using BVFrameCallback = std::function<base::Error(const BVFrameHeader&, BVPayload&)>;

/// Walks the frames in file order; an error of the callback ends the walk.
base::Error iterBV(LendingSource& reader, const BVFrameCallback& onFrame);

/// The frame rate of video frames whose timestamps span [first, last].
double bvFrameRate(uint64_t count, uint64_t first, uint64_t last);

}  // namespace kd::converter
