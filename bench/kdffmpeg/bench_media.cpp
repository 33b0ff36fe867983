// bench_media.cpp - one minute encoded by ffmpeg, repeated into each layout.
#include "bench/kdffmpeg/bench_media.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "bench/kdffmpeg/child_process.h"
#include "tests/fixtures/recordings.h"

namespace kd::bench {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

constexpr uint64_t kFrameMs = 40;
constexpr int kFramesPerSecond = 25;
// 8000 one-byte A-law samples a second spread over 25 frames gives 320 bytes of audio per video
// frame.
constexpr size_t kAudioBytesPerFrame = 8000 / kFramesPerSecond;
constexpr uint32_t kFirstSecond = 1000;
constexpr uint64_t kAudioSampleRate = 8000;
constexpr uint64_t kPtsClock = 90000;

void Write(std::ofstream& out, const Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

base::Error RunFfmpeg(std::vector<std::string> args) {
  // -nostdin keeps ffmpeg from reading the terminal, and -y lets it overwrite an output left
  // behind.
  args.insert(args.begin(), {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"});
  auto run = RunChild(args);
  if (!run) return run.error();
  if (run->exitStatus != 0) return base::Error::Fail("ffmpeg failed making the bench media");
  return {};
}

// Writes `path` through `fill` unless it is there; a cut-off run leaves no file.
base::Error MakeFile(const std::string& path, const std::function<bool(std::ofstream&)>& fill) {
  // A file at the final path is taken as complete, since it only appears there through the rename
  // below.
  if (fs::exists(path)) return {};
  const std::string partial = path + ".partial";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(partial, std::ios::binary);
    if (!fill(out) || !out.flush()) return base::Error::Fail("cannot write " + partial);
  }
  std::error_code ec;
  fs::rename(partial, path, ec);
  if (ec) return base::Error::Fail("cannot write " + path + ": " + ec.message());
  return {};
}

// The encoded minute, split into access units.
struct Minute {
  Bytes video;
  Bytes audio;
  std::vector<Bytes> units;

  Bytes AudioOfFrame(size_t frame) const {
    // Both ends are clamped to the audio, so frames beyond its end get a short or empty slice
    // instead of reading past it.
    const size_t from = std::min(audio.size(), frame * kAudioBytesPerFrame);
    const size_t to = std::min(audio.size(), from + kAudioBytesPerFrame);
    return Bytes(audio.begin() + static_cast<ptrdiff_t>(from),
                 audio.begin() + static_cast<ptrdiff_t>(to));
  }
  bool IsKey(size_t unit) const {
    return fixtures::IsKeyFrame(units[unit], fixtures::Source::H264);
  }
};

base::Result<Minute> EncodeMinute(const std::string& dir) {
  const std::string videoPath = dir + "/minute.h264";
  const std::string audioPath = dir + "/minute.alaw";
  // -bf 0 keeps B-frames out, so units come in display order and unit i can be stamped i times 40
  // ms; -g 50 puts a key frame every two seconds.
  if (auto err = RunFfmpeg(
          {"-f",       "lavfi",    "-i",       "testsrc2=size=1920x1080:rate=25:duration=60",
           "-pix_fmt", "yuv420p",  "-c:v",     "libx264",
           "-preset",  "veryfast", "-b:v",     "4M",
           "-maxrate", "4M",       "-bufsize", "8M",
           "-g",       "50",       "-bf",      "0",
           "-f",       "h264",     videoPath})) {
    return err;
  }
  if (auto err =
          RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.3*sin(2*PI*440*t)*sin(2*PI*3*t):s=8000:d=60",
                     "-c:a", "pcm_alaw", "-f", "alaw", audioPath})) {
    return err;
  }
  Minute minute;
  auto video = fixtures::ReadBytes(videoPath);
  if (!video) return video.error();
  auto audio = fixtures::ReadBytes(audioPath);
  if (!audio) return audio.error();
  minute.video = std::move(*video);
  minute.audio = std::move(*audio);
  // Both raw files are removed once they have been read into memory.
  minute.units = fixtures::SplitAccessUnits(minute.video, fixtures::Source::H264);
  fs::remove(videoPath);
  fs::remove(audioPath);
  return minute;
}

bool WriteBV(std::ofstream& out, const Minute& minute, int minutes) {
  Write(out, fixtures::BVHeader({}));
  uint64_t frame = 0;
  for (int repeat = 0; repeat < minutes; ++repeat) {
    // frame keeps counting across repeats, so timestamps run on rather than restarting each
    // minute.
    for (size_t i = 0; i < minute.units.size(); ++i, ++frame) {
      Write(out, fixtures::BVFrame(minute.IsKey(i) ? 1 : 2, frame * kFrameMs, minute.units[i]));
      const Bytes audio = minute.AudioOfFrame(i);
      // Frames past the end of the audio get no audio frame.
      if (!audio.empty()) Write(out, fixtures::BVFrame(0, frame * kFrameMs, audio));
    }
  }
  return static_cast<bool>(out);
}

// The frames announced, all zeros: the file is only made long enough.
bool WriteZeroFrames(std::ofstream& out, const Minute& minute, int frames) {
  if (!WriteBV(out, minute, 1)) return false;
  constexpr uint64_t kBytes = uint64_t{kZeroFrameMiB} << 20;
  for (int i = 0; i < frames; ++i) {
    // Timestamps continue from 60000 ms, after the one minute just written; each header announces
    // kBytes of payload that is never written.
    const fixtures::Bytes header = fixtures::BVFrame(2, 60000 + static_cast<uint64_t>(i) * kFrameMs,
                                                     {}, static_cast<int64_t>(kBytes));
    Write(out, header);
    // Seeking leaves the payload as a hole; the last seek stops one byte short so that put(0)
    // below writes the final byte and gives the file its full length.
    out.seekp(static_cast<std::streamoff>(kBytes - (i + 1 == frames ? 1 : 0)), std::ios::cur);
  }
  out.put(0);
  return static_cast<bool>(out);
}

// Key frames carry the time in whole seconds, a time mark opens each second.
bool WriteXMeye(std::ofstream& out, const Minute& minute) {
  uint64_t frame = 0;
  for (int repeat = 0; repeat < kMinutes; ++repeat) {
    for (size_t i = 0; i < minute.units.size(); ++i, ++frame) {
      // Frame 30 lies in second 1001, since 30 / 25 is 1; frames 0, 25, 50 and so on each open a
      // second with a time mark.
      const auto second = static_cast<uint32_t>(kFirstSecond + frame / kFramesPerSecond);
      if (frame % kFramesPerSecond == 0) Write(out, fixtures::XMTimeMark(second));
      Write(out, minute.IsKey(i) ? fixtures::XMVideoWithTime(second, minute.units[i])
                                 : fixtures::XMVideo(minute.units[i]));
      Write(out, fixtures::XMAudio(minute.AudioOfFrame(i)));
    }
  }
  // A closing mark for the second after the last frame.
  Write(out, fixtures::XMTimeMark(static_cast<uint32_t>(kFirstSecond + frame / kFramesPerSecond)));
  return static_cast<bool>(out);
}

bool WriteRepeated(std::ofstream& out, const Bytes& bytes) {
  for (int repeat = 0; repeat < kMinutes; ++repeat) Write(out, bytes);
  return static_cast<bool>(out);
}

// Reads the next `size` bytes of the program stream, appended to `to`.
bool ReadMore(std::ifstream& in, Bytes& to, size_t size) {
  const size_t at = to.size();
  to.resize(at + size);
  in.read(reinterpret_cast<char*>(to.data() + at), static_cast<std::streamsize>(size));
  // False when the stream ends or fails before size bytes are read; the unread tail of `to` then
  // holds zeros.
  return static_cast<size_t>(in.gcount()) == size;
}

// The program stream of the whole video, walked pack by pack: after the first
// pack's headers a padding packet carrying "TDST", and before each later pack
// the A-law packets (stream 0xC0) due by then, spread evenly over the file.
bool WriteTDST(std::ofstream& out, const std::string& programStream, const Bytes& audio) {
  std::ifstream in(programStream, std::ios::binary);
  const auto total = static_cast<uint64_t>(fs::file_size(programStream));
  // Rounded up, so a short last slice still gets its own packet.
  const uint64_t audioPackets = (audio.size() + kAudioBytesPerFrame - 1) / kAudioBytesPerFrame;
  uint64_t nextAudio = 0;
  // Writes packets up to index `packets`, capped at audioPackets; the PTS comes from the sample
  // offset, so packet 25, at byte 8000, gets 90000 ticks, one second.
  auto writeAudioUntil = [&](uint64_t packets) {
    for (; nextAudio < packets && nextAudio < audioPackets; ++nextAudio) {
      const size_t from = nextAudio * kAudioBytesPerFrame;
      const size_t to = std::min(audio.size(), from + kAudioBytesPerFrame);
      Write(out, fixtures::PSAudioPacket(Bytes(audio.begin() + static_cast<ptrdiff_t>(from),
                                               audio.begin() + static_cast<ptrdiff_t>(to)),
                                         from * kPtsClock / kAudioSampleRate));
    }
  };
  uint64_t position = 0;
  bool first = true;
  Bytes item;
  for (;;) {
    item.clear();
    // Running out of input where the next item would start ends the walk normally.
    if (!ReadMore(in, item, 4)) break;
    // Every item must begin with the 00 00 01 start-code prefix.
    if (item[0] != 0 || item[1] != 0 || item[2] != 1) return false;
    const uint8_t code = item[3];
    // The end code has no length field; all remaining audio is written before it.
    if (code == 0xB9) {  // the end code
      writeAudioUntil(audioPackets);
      Write(out, item);
      position += item.size();
      continue;
    }
    if (code == 0xBA) {
      // A pack header has 10 bytes after its code, and the low three bits of the last of them
      // (item[13]) count the stuffing bytes that follow.
      if (!ReadMore(in, item, 10)) return false;
      if (!ReadMore(in, item, item[13] & 0x07)) return false;
    } else {
      // Any other item carries a two-byte big-endian length after its code.
      if (!ReadMore(in, item, 2)) return false;
      if (!ReadMore(in, item, size_t{item[4]} << 8 | item[5])) return false;
    }
    // The audio due is proportional to the bytes walked: halfway through the video, half the audio
    // packets have been written.
    if (code == 0xBA && !first) writeAudioUntil(audioPackets * position / total);
    Write(out, item);
    position += item.size();
    // Until the system header is seen, only pack and system headers are accepted.
    if (first && code != 0xBA && code != 0xBB) return false;
    if (first && code == 0xBB) {
      // The marker's place is fixed from the start of the file.
      const size_t head = static_cast<size_t>(position);
      // The padding ends 40 bytes past the marker: with headers ending at 30 and an offset of 100,
      // the payload is 104 bytes and the packet ends at 140. The headers must end before the
      // offset.
      const size_t paddingLength = fixtures::kTDSTMarkerOffset + 40 - (head + 6);
      Bytes padding = {0,
                       0,
                       1,
                       0xBE,
                       static_cast<uint8_t>(paddingLength >> 8),
                       static_cast<uint8_t>(paddingLength)};
      // 0xFF fills the payload, and the copy below writes TDST at its fixed offset inside it.
      padding.resize(6 + paddingLength, 0xFF);
      std::copy_n("TDST", 4,
                  padding.begin() + static_cast<ptrdiff_t>(fixtures::kTDSTMarkerOffset - head));
      Write(out, padding);
      first = false;
    }
  }
  // A stream without an end code still gets all its audio.
  writeAudioUntil(audioPackets);
  // Success needs the walk to have stopped at end of input rather than on a read error, and every
  // write to have gone through.
  return in.eof() && static_cast<bool>(out);
}

}  // namespace

base::Result<BenchMedia> PrepareBenchMedia(const std::string& dir) {
  BenchMedia media{dir + "/recording.rkd", dir + "/recording-short.rkd",
                   dir + "/recording.xm",  dir + "/recording.mpg",
                   dir + "/v.h264",        dir + "/a.alaw",
                   dir + "/minute.rkd",    dir + "/minute-zero-tail.rkd"};
  // With every file present nothing is encoded; otherwise the minute is encoded once, and MakeFile
  // skips each file that is already there.
  if (fs::exists(media.bv) && fs::exists(media.bvShort) && fs::exists(media.xmeye) &&
      fs::exists(media.tdst) && fs::exists(media.video) && fs::exists(media.audio) &&
      fs::exists(media.bvMinute) && fs::exists(media.bvZeroTail)) {
    return media;
  }
  fs::create_directories(dir);
  auto minute = EncodeMinute(dir);
  if (!minute) return minute.error();
  if (auto err =
          MakeFile(media.video, [&](auto& out) { return WriteRepeated(out, minute->video); }))
    return err;
  if (auto err =
          MakeFile(media.audio, [&](auto& out) { return WriteRepeated(out, minute->audio); }))
    return err;
  if (auto err = MakeFile(media.bv, [&](auto& out) { return WriteBV(out, *minute, kMinutes); }))
    return err;
  if (auto err = MakeFile(media.bvShort,
                          [&](auto& out) { return WriteBV(out, *minute, kShortMinutes); })) {
    return err;
  }
  if (auto err = MakeFile(media.xmeye, [&](auto& out) { return WriteXMeye(out, *minute); }))
    return err;
  if (auto err = MakeFile(media.bvMinute, [&](auto& out) { return WriteBV(out, *minute, 1); }))
    return err;
  if (auto err =
          MakeFile(media.bvZeroTail, [&](auto& out) { return WriteZeroFrames(out, *minute, 2); })) {
    return err;
  }
  // The program stream is made by copying the repeated video written above into a VOB, so this
  // step must follow that one.
  if (!fs::exists(media.tdst)) {
    const std::string programStream = dir + "/video.vob";
    if (auto err = RunFfmpeg({"-f", "h264", "-framerate", "25", "-i", media.video, "-c", "copy",
                              "-f", "vob", programStream})) {
      return err;
    }
    // The audio file holds kMinutes copies of the minute's audio, matching the video's length.
    auto audio = fixtures::ReadBytes(media.audio);
    if (!audio) return audio.error();
    if (auto err = MakeFile(media.tdst,
                            [&](auto& out) { return WriteTDST(out, programStream, *audio); })) {
      return err;
    }
    // The intermediate VOB is removed only on success; after a failure it stays, and the next
    // run's ffmpeg overwrites it.
    fs::remove(programStream);
  }
  return media;
}

}  // namespace kd::bench
