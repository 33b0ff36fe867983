// bench_media.h - the benchmark's recordings, made once and kept.
//
// One encoded minute of 1080p25 H.264 at 4 Mbit/s with 8 kHz A-law audio,
// repeated to 30 minutes: as a BV recording, an XMeye frame stream and a TDST
// program stream for the whole conversion, as the raw streams the ffmpeg
// command line muxes, and as a 10-minute BV recording for how memory grows
// with length; one minute as a BV recording alone and with a zero tail.
#pragma once

#include <string>

#include "base/error.h"

namespace kd::bench {

inline constexpr int kMinutes = 30;
inline constexpr int kShortMinutes = 10;

struct BenchMedia {
  std::string bv;          ///< the BV file
  std::string bvShort;     ///< the BV file of kShortMinutes
  std::string xmeye;       ///< the XMeye frame stream
  std::string tdst;        ///< the TDST program stream
  std::string video;       ///< the raw H.264 stream
  std::string audio;       ///< the raw A-law audio
  std::string bvMinute;    ///< one minute as a BV file
  std::string bvZeroTail;  ///< the same, then two frames of kZeroFrameMiB zeros (sparse)
};

/// A recorder's pre-allocated file, written only in part.
inline constexpr int kZeroFrameMiB = 256;

/// Makes the files in `dir` that are not there yet.
base::Result<BenchMedia> PrepareBenchMedia(const std::string& dir);

}  // namespace kd::bench
