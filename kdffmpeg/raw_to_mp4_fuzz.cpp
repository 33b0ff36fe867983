// raw_to_mp4_fuzz.cpp - the library's entry under libFuzzer.
//
// Hostile video bytes, audio bytes and numbers must end in an MP4 or in a
// failure with a text, within the run's memory limits, and leave nothing
// but the output behind.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "kdffmpeg/fuzz_call.h"
#include "kdffmpeg/kdffmpeg.h"

namespace {

namespace fs = std::filesystem;

// One folder per fuzzing process, removed when it exits.
class Scratch {
 public:
  Scratch() : folder_(fs::temp_directory_path() / ("kdffmpeg-fuzz-" + std::to_string(getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  size_t Entries() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

 private:
  fs::path folder_;
};

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  const kd::kdffmpeg::FuzzCall call = kd::kdffmpeg::ParseFuzzCall({data, size});
  const std::string video = scratch.Path("video");
  const std::string audio = scratch.Path("audio");
  const std::string output = scratch.Path("out.mp4");
  Write(video, call.video);
  Write(audio, call.audio);
  const int32_t rc =
      kd_ffmpeg_raw_to_mp4(video.c_str(), call.videoCodec, call.frameRate,
                           call.audioCodec == -1 ? nullptr : audio.c_str(), call.audioCodec,
                           call.sampleRate, call.channels, call.enhance,
                           call.aspect.empty() ? nullptr : call.aspect.c_str(), output.c_str());
  // A failure always says why; success leaves the MP4, failure nothing.
  if (rc < 0 && kd_ffmpeg_last_error()[0] == '\0') __builtin_trap();
  if (scratch.Entries() != (rc < 0 ? 2u : 3u)) __builtin_trap();
  fs::remove(output);
  return 0;
}
