// access_unit_reference.h - a raw H.264/H.265 stream's access units as
// libavformat's raw demuxer gives them and as the splitter cuts them, for the
// tests that hold the two equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "kdffmpeg/access_unit_splitter.h"
#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg::testing {

/// One access unit: its bytes and whether it is a key frame.
struct AccessUnit {
  std::vector<uint8_t> bytes;
  bool key = false;
  friend bool operator==(const AccessUnit&, const AccessUnit&) = default;
};
using AccessUnits = std::vector<AccessUnit>;

AccessUnit ToAccessUnit(const AVPacket& packet);

/// How libavformat is made to read the file.
struct DemuxOptions {
  bool findStreamInfo = true;  // probe first, as a conversion does
  int rawPacketBytes = 0;      // the demuxer's read size; 0 keeps its own
};

/// The units of the raw stream file at `path` as `av_read_frame` gives them
/// through the "h264" or "hevc" demuxer, to the stream's end.
base::Result<AccessUnits> DemuxAccessUnits(const std::string& path, AVCodecID codec,
                                           const DemuxOptions& options = {});

/// The units the splitter cuts from `stream`, fed `pieceBytes` at a time
/// (the whole at once for 0), then finished.
base::Result<AccessUnits> SplitterAccessUnits(std::span<const uint8_t> stream, AVCodecID codec,
                                              size_t pieceBytes,
                                              const AccessUnitLimits& limits = {});
/// The same into `units`, as far as the splitter gets before it fails.
base::Error SplitInto(std::span<const uint8_t> stream, AVCodecID codec, size_t pieceBytes,
                      const AccessUnitLimits& limits, AccessUnits& units);

/// `stream` with every run of zeros longer than `kept` cut to `kept`: the
/// bytes that the splitter's parser sees.
std::vector<uint8_t> SqueezeZeroRuns(std::span<const uint8_t> stream, size_t kept);

/// Where `got` first differs from `expected`, in words; "" where it does not.
std::string FirstDifference(const AccessUnits& expected, const AccessUnits& got);

}  // namespace kd::kdffmpeg::testing
