// raw_to_mp4_fuzz.cpp - the library's entry under libFuzzer.
//
// Hostile video bytes, audio bytes and numbers must end in an MP4 or in a
// failure with a text, within the run's memory limits, and leave nothing
// but the output behind.
#include <filesystem>
#include <string>

#include "kdffmpeg/fuzz_call.h"
#include "kdffmpeg/fuzz_scratch.h"
#include "kdffmpeg/kdffmpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kd::kdffmpeg::FuzzScratch scratch("kdffmpeg-fuzz");
  const kd::kdffmpeg::FuzzCall call = kd::kdffmpeg::ParseFuzzCall({data, size});
  const std::string video = scratch.Write("video", call.video);
  const std::string audio = scratch.Write("audio", call.audio);
  const std::string output = scratch.Path("out.mp4");
  const int32_t rc =
      kd_ffmpeg_raw_to_mp4(video.c_str(), call.videoCodec, call.frameRate,
                           call.audioCodec == -1 ? nullptr : audio.c_str(), call.audioCodec,
                           call.sampleRate, call.channels, call.enhance,
                           call.aspect.empty() ? nullptr : call.aspect.c_str(), output.c_str());
  // A failure always says why; success leaves the MP4, failure nothing.
  if (rc < 0 && kd_ffmpeg_last_error()[0] == '\0') __builtin_trap();
  if (scratch.Entries() != (rc < 0 ? 2u : 3u)) __builtin_trap();
  std::filesystem::remove(output);
  return 0;
}
