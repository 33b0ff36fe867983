// recording_cases.cpp - every recording kind, and the options on top.
#include "tests/e2e/recording_cases.h"

namespace kd::e2e {

using fixtures::Source;

// Builds a fresh list on each call, and no recording is made here: each case holds a builder that
// makes its bytes only when a test calls it, so a fixture failure surfaces as that case's error.
std::vector<RecordingCase> RecordingCases() {
  // Captures the source and the audio flag by value, so the builder stays valid after this helper
  // returns.
  auto bv = [](Source video, bool audio) {
    return [=] {
      fixtures::BVRecordingOptions o;
      o.video = video;
      o.withAudio = audio;
      return fixtures::BVRecording(o);
    };
  };
  auto xmeye = [](Source video) {
    return [=] {
      fixtures::XMRecordingOptions o;
      o.video = video;
      return fixtures::XMeyeRecording(o);
    };
  };
  auto tdst = [](fixtures::Law law) {
    return [=] {
      fixtures::TDSTRecordingOptions o;
      o.law = law;
      return fixtures::TDSTRecording(o);
    };
  };
  // Cases left with default options expect "" as the aspect; the last two ask for an aspect and
  // expect ffprobe to show that same ratio. Only bv-h264-silent expects no audio track.
  return {
      {"bv-h264", "bv-h264.rkd", bv(Source::H264, true), Source::H264, {}, "", true},
      {"bv-h265", "bv-h265.rkd", bv(Source::H265, true), Source::H265, {}, "", true},
      {"bv-h264-silent",
       "bv-h264-silent.rkd",
       bv(Source::H264, false),
       Source::H264,
       {},
       "",
       false},
      {"xmeye-h264", "xmeye-h264.h264", xmeye(Source::H264), Source::H264, {}, "", true},
      {"xmeye-h265", "xmeye-h265.h265", xmeye(Source::H265), Source::H265, {}, "", true},
      {"tdst-alaw", "tdst-alaw.avi", tdst(fixtures::Law::ALaw), Source::H264, {}, "", true},
      {"tdst-mulaw", "tdst-mulaw.avi", tdst(fixtures::Law::MuLaw), Source::H264, {}, "", true},
      {"bv-h264-16x9",
       "bv-h264-16x9.rkd",
       bv(Source::H264, true),
       Source::H264,
       {"16:9", false},
       "16:9",
       true},
      {"xmeye-h265-4x3-enhance",
       "xmeye-h265-4x3-enhance.h265",
       xmeye(Source::H265),
       Source::H265,
       {"4:3", true},
       "4:3",
       true},
  };
}

// Any source other than H265 counts as H264 here.
const char* CodecName(fixtures::Source video) { return video == Source::H265 ? "hevc" : "h264"; }

const char* SampleEntry(fixtures::Source video) { return video == Source::H265 ? "hvc1" : "avc1"; }

}  // namespace kd::e2e
