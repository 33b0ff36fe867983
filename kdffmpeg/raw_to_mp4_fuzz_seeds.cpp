// raw_to_mp4_fuzz_seeds.cpp - seeds for the library's fuzzer: calls over the
// test media that convert.
//
// Usage: kdffmpeg_fuzz_seeds <media folder> <seed folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kdffmpeg/fuzz_call.h"

namespace {

namespace fs = std::filesystem;
using kd::kdffmpeg::FuzzCall;

// Short audio keeps each run quick; the parsers see all of it anyway.
constexpr size_t kAudioBytes = 3200;

// Yields an empty vector when the file is missing or unreadable, and keeps at most the first
// `limit` bytes.
std::vector<uint8_t> Read(const fs::path& path, size_t limit = SIZE_MAX) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

FuzzCall Call(const fs::path& media, const char* video, int32_t codec, const char* audio,
              int32_t audioCodec, int32_t rate, int32_t channels) {
  FuzzCall call;
  call.video = Read(media / video);
  call.videoCodec = codec;
  call.audioCodec = audioCodec;
  // The audio cap scales with the channel count, so every seed gets the same length per channel:
  // 3200 bytes at one channel, 6400 at two. With no audio file, `audio` stays empty.
  if (audio != nullptr) call.audio = Read(media / audio, kAudioBytes * channels);
  call.sampleRate = rate;
  call.channels = channels;
  return call;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <media folder> <seed folder>\n", argv[0]);
    return 2;
  }
  const fs::path media = argv[1];
  const fs::path seeds = argv[2];
  fs::create_directories(seeds);

  // Fields that Call() leaves unset are set here, so the seeds also reach the frame-rate, enhance
  // and aspect arguments.
  FuzzCall h265 = Call(media, "video.h265", 265, "tone.mulaw", 0, 8000, 1);
  h265.frameRate = 24.5;
  h265.enhance = 1;
  h265.aspect = "16:9";
  // Audio codec -1 makes the fuzz entry pass a null audio path, which covers video with no audio.
  FuzzCall silent = Call(media, "video.h264", 264, nullptr, -1, 8000, 1);
  silent.aspect = "4:3";
  const std::pair<const char*, FuzzCall> calls[] = {
      {"h264-alaw", Call(media, "video.h264", 264, "tone.alaw", 1, 8000, 1)},
      {"h265-mulaw-enhance", h265},
      {"program-stream", Call(media, "video.mpg", 0, "tone.alaw", 1, 8000, 1)},
      {"stereo-16k", Call(media, "video.h264", 264, "stereo.alaw", 1, 16000, 2)},
      {"silent", silent},
  };
  for (const auto& [name, call] : calls) {
    // An empty video means its media file could not be read; seeds already written stay.
    if (call.video.empty()) {
      std::fprintf(stderr, "no media in %s\n", argv[1]);
      return 1;
    }
    const std::vector<uint8_t> bytes = kd::kdffmpeg::PackFuzzCall(call);
    std::ofstream out(seeds / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so this catches both a failed open and a failed write.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (seeds / name).c_str());
      return 1;
    }
  }
  return 0;
}
