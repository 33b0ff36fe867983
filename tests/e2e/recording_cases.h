// recording_cases.h - the recordings that the end-to-end tests convert.
//
// Each case is one recorder file of the fixture builder, the options to
// convert it with, and what its MP4 must show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "converter/converter.h"
#include "tests/fixtures/recordings.h"

namespace kd::e2e {

struct RecordingCase {
  std::string name;       ///< also the output's base name
  std::string inputName;  ///< the recording's file name
  std::function<base::Result<fixtures::Bytes>()> build;
  fixtures::Source video;  ///< H264 or H265: the stream whose pictures the MP4 carries
  converter::Options options;
  std::string displayAspect;  ///< what ffprobe shows; "" when the picture keeps its own
  bool hasAudio = true;
};

std::vector<RecordingCase> RecordingCases();

/// "h264"/"hevc": ffprobe's codec name and the raw demuxer of the source.
const char* CodecName(fixtures::Source video);
/// "avc1"/"hvc1".
const char* SampleEntry(fixtures::Source video);

}  // namespace kd::e2e
