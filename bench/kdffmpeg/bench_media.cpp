// bench_media.cpp - one minute encoded by ffmpeg, repeated into a BV file.
#include "bench/kdffmpeg/bench_media.h"

#include <filesystem>
#include <fstream>

#include "bench/kdffmpeg/child_process.h"
#include "tests/fixtures/recordings.h"

namespace kd::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRepeats = 30;  // minutes
constexpr uint64_t kFrameMs = 40;
constexpr size_t kAudioBytesPerFrame = 8000 / 25;

void Write(std::ofstream& out, const fixtures::Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

base::Error RunFfmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"});
  auto run = RunChild(args);
  if (!run) return run.error();
  if (run->exitStatus != 0) return base::Error::Fail("ffmpeg failed making the bench media");
  return {};
}

}  // namespace

base::Result<BenchMedia> PrepareBenchMedia(const std::string& dir) {
  BenchMedia media{dir + "/recording.rkd", dir + "/v.h264", dir + "/a.alaw"};
  const std::string done = dir + "/complete";
  if (fs::exists(done)) return media;
  fs::create_directories(dir);

  const std::string minuteVideo = dir + "/minute.h264";
  const std::string minuteAudio = dir + "/minute.alaw";
  if (auto err = RunFfmpeg(
          {"-f",       "lavfi",    "-i",       "testsrc2=size=1920x1080:rate=25:duration=60",
           "-pix_fmt", "yuv420p",  "-c:v",     "libx264",
           "-preset",  "veryfast", "-b:v",     "4M",
           "-maxrate", "4M",       "-bufsize", "8M",
           "-g",       "50",       "-bf",      "0",
           "-f",       "h264",     minuteVideo})) {
    return err;
  }
  if (auto err =
          RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.3*sin(2*PI*440*t)*sin(2*PI*3*t):s=8000:d=60",
                     "-c:a", "pcm_alaw", "-f", "alaw", minuteAudio})) {
    return err;
  }
  auto video = fixtures::ReadBytes(minuteVideo);
  if (!video) return video.error();
  auto audio = fixtures::ReadBytes(minuteAudio);
  if (!audio) return audio.error();
  const std::vector<fixtures::Bytes> units =
      fixtures::SplitAccessUnits(*video, fixtures::Source::H264);

  std::ofstream bv(media.recording, std::ios::binary);
  std::ofstream rawVideo(media.video, std::ios::binary);
  std::ofstream rawAudio(media.audio, std::ios::binary);
  Write(bv, fixtures::BVHeader({}));
  uint64_t frame = 0;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    Write(rawVideo, *video);
    Write(rawAudio, *audio);
    for (size_t i = 0; i < units.size(); ++i, ++frame) {
      const uint8_t type = fixtures::IsKeyFrame(units[i], fixtures::Source::H264) ? 1 : 2;
      Write(bv, fixtures::BVFrame(type, frame * kFrameMs, units[i]));
      const size_t offset = i * kAudioBytesPerFrame;
      if (offset < audio->size()) {
        const size_t size = std::min(kAudioBytesPerFrame, audio->size() - offset);
        Write(bv, fixtures::BVFrame(
                      0, frame * kFrameMs,
                      fixtures::Bytes(audio->begin() + offset, audio->begin() + offset + size)));
      }
    }
  }
  if (!bv || !rawVideo || !rawAudio) return base::Error::Fail("cannot write the bench media");
  std::ofstream(done) << "ok\n";
  fs::remove(minuteVideo);
  fs::remove(minuteAudio);
  return media;
}

}  // namespace kd::bench
