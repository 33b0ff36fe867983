// bench_media.h - the benchmark's recording, made once and kept.
//
// One encoded minute of 1080p25 H.264 at 4 Mbit/s with 8 kHz A-law audio,
// repeated to 30 minutes: as a BV recording for the whole conversion, and as
// the raw streams the ffmpeg command line muxes.
#pragma once

#include <string>

#include "base/error.h"

namespace kd::bench {

struct BenchMedia {
  std::string recording;  ///< the BV file
  std::string video;      ///< the raw H.264 stream
  std::string audio;      ///< the raw A-law audio
};

/// Makes the files in `dir` unless they are there already.
base::Result<BenchMedia> PrepareBenchMedia(const std::string& dir);

}  // namespace kd::bench
