// kdffmpeg_test.cpp - the library's exports, judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>

#include "kdffmpeg/kdffmpeg.h"
#include "kdffmpeg/media_check.h"
#include "tests/fixtures/recordings.h"
#include "tests/fixtures/spoiled_streams.h"

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;
using testing::CountStreams;
using testing::DecodeAudio;
using testing::ProbeStream;
using testing::SoundLateBy;
using testing::ToneShare;
using testing::VideoFrameMd5;

// Test media are read from the folder named by the KD_TEST_MEDIA_DIR macro.
std::string Media(const std::string& name) { return std::string(KD_TEST_MEDIA_DIR) + "/" + name; }

// Each test gets its own empty temporary folder for outputs, so whatever a conversion leaves
// behind can be listed and compared.
class KdFfmpegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins a random number and the test's name; remove_all clears anything
    // already under that name before the folder is made.
    dir_ = fs::temp_directory_path() /
           ("kdffmpeg-test-" + std::to_string(std::random_device()()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // The folder and everything in it are removed after each test, whether it passed or failed.
  void TearDown() override { fs::remove_all(dir_); }

  std::string Out(const std::string& name) const { return (dir_ / name).string(); }
  // Everything in the test's folder, to show that no temporary file is left.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    // The names are sorted so comparisons with the expected lists do not depend on the order the
    // directory returns.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// A missing key gives -1, which matches none of the expected durations, rates or counts, so a
// missing field fails the check instead of reading as zero.
double Number(const testing::StreamInfo& info, const std::string& key) {
  auto it = info.find(key);
  return it == info.end() ? -1 : std::atof(it->second.c_str());
}

// A missing key gives an empty text.
std::string Text(const testing::StreamInfo& info, const std::string& key) {
  auto it = info.find(key);
  return it == info.end() ? "" : it->second;
}

// A rate as ffprobe's fraction ("49/2") or a number, to four decimals.
std::string Rate(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", rate);
  return text;
}
// ffprobe's "49/2" becomes 24.5 and then "24.5000", the same text Rate(24.5) gives, so a fraction
// and the double passed to the library compare equal.
std::string Rate(const std::string& fraction) {
  const size_t slash = fraction.find('/');
  if (slash == std::string::npos) return Rate(std::atof(fraction.c_str()));
  return Rate(std::atof(fraction.substr(0, slash).c_str()) /
              std::atof(fraction.substr(slash + 1).c_str()));
}

// With no samples the result is 0 instead of a division by zero.
double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}
// The media's tones are sines at 1/8 of full scale.
constexpr double kToneRms = 32768.0 / 8 / std::numbers::sqrt2;

// One conversion's inputs and the codec name and tag that ffprobe must report for its video.
struct VideoCase {
  const char* name;
  const char* video;
  int videoCodec;
  double frameRate;
  const char* audio;  // null: none
  int audioCodec;
  int sampleRate;
  int channels;
  const char* aspect;
  const char* codecName;
  const char* codecTag;
  const char* sourceFormat;
  const char* displayAspect;  // "" when the picture keeps its own
};

TEST_F(KdFfmpegTest, CopiesVideoAndEncodesAudio) {
  // The cases cover both video codecs, both G.711 laws, no audio, a program stream and stereo at
  // 16 kHz, and frame rates of 25, 24.5 and 0.999.
  const VideoCase cases[] = {
      {"h264 alaw", "video.h264", 264, 25.0, "tone.alaw", 1, 8000, 1, nullptr, "h264", "avc1",
       "h264", ""},
      {"h265 mulaw 16:9 at 24.5", "video.h265", 265, 24.5, "tone.mulaw", 0, 8000, 1, "16:9", "hevc",
       "hvc1", "hevc", "16:9"},
      {"h264 silent 4:3 at 0.999", "video.h264", 264, 0.999, nullptr, -1, 8000, 1, "4:3", "h264",
       "avc1", "h264", "4:3"},
      {"program stream", "video-mp2.mpg", 0, 25.0, "tone.alaw", 1, 8000, 1, nullptr, "h264", "avc1",
       "mpeg", ""},
      {"stereo 16 kHz", "video.h264", 264, 25.0, "stereo.alaw", 1, 16000, 2, nullptr, "h264",
       "avc1", "h264", ""},
  };
  // The source's per-frame MD5s are the reference: a copied stream must decode to the same 50
  // pictures.
  const auto source264 = VideoFrameMd5(Media("video.h264"), "h264");
  ASSERT_TRUE(source264.ok());
  ASSERT_EQ(source264->size(), 50u);
  const auto source265 = VideoFrameMd5(Media("video.h265"), "hevc");
  ASSERT_TRUE(source265.ok());

  for (const VideoCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes the same name and removes it at the end of the loop, so Listing sees only
    // this case's output.
    const std::string out = Out("out.mp4");
    const std::string audio = c.audio ? Media(c.audio) : "";
    ASSERT_EQ(kd_ffmpeg_raw_to_mp4(Media(c.video).c_str(), c.videoCodec, c.frameRate,
                                   c.audio ? audio.c_str() : nullptr, c.audioCodec, c.sampleRate,
                                   c.channels, 0, c.aspect, out.c_str()),
              0)
        << kd_ffmpeg_last_error();
    // Only out.mp4 may remain after a success; no temporary file may be left.
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.mp4"});

    auto v = ProbeStream(out, "v:0");
    ASSERT_TRUE(v.ok()) << v.error().text();
    EXPECT_EQ(Text(*v, "codec_name"), c.codecName);
    EXPECT_EQ(Text(*v, "codec_tag_string"), c.codecTag);
    EXPECT_EQ(Text(*v, "nb_read_frames"), "50");
    // Both rates are compared as four-decimal text, for example ffprobe's "49/2" against 24.5.
    EXPECT_EQ(Rate(Text(*v, "avg_frame_rate")), Rate(c.frameRate));
    // The duration must be 50 frames divided by the rate: 2 s at 25, about 2.04 s at 24.5, about
    // 50.05 s at 0.999.
    EXPECT_NEAR(Number(*v, "duration"), 50 / c.frameRate, 0.01);
    if (*c.displayAspect) {
      EXPECT_EQ(Text(*v, "display_aspect_ratio"), c.displayAspect);
    }

    auto frames = VideoFrameMd5(out);
    ASSERT_TRUE(frames.ok());
    // The program stream case also compares against the H.264 source, so its pictures must decode
    // to the same frames as video.h264.
    EXPECT_EQ(*frames, c.videoCodec == 265 ? *source265 : *source264);

    auto audioStreams = CountStreams(out, "audio");
    ASSERT_TRUE(audioStreams.ok());
    EXPECT_EQ(*audioStreams, c.audio ? 1 : 0);
    if (c.audio) {
      auto a = ProbeStream(out, "a:0");
      ASSERT_TRUE(a.ok());
      EXPECT_EQ(Text(*a, "codec_name"), "aac");
      EXPECT_EQ(Text(*a, "profile"), "LC");
      EXPECT_EQ(Number(*a, "sample_rate"), c.sampleRate);
      EXPECT_EQ(Number(*a, "channels"), c.channels);
      // Every audio case must come out at 2 s, within 50 ms.
      EXPECT_NEAR(Number(*a, "duration"), 2.0, 0.05);
    }
    fs::remove(out);
  }
}

// Each tone is converted with its own law, then again with the other law.
TEST_F(KdFfmpegTest, DecodesEachG711Law) {
  // Read with the wrong law, the tone keeps its pitch but not its level.
  struct {
    const char* file;
    int codec;
  } cases[] = {{"tone.mulaw", 0}, {"tone.alaw", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = Out("tone.mp4");
    ASSERT_EQ(kd_ffmpeg_raw_to_mp4(Media("video.h264").c_str(), 264, 25.0, Media(c.file).c_str(),
                                   c.codec, 8000, 1, 0, nullptr, out.c_str()),
              0)
        << kd_ffmpeg_last_error();
    auto samples = DecodeAudio(out);
    ASSERT_TRUE(samples.ok());
    // ToneShare checks the pitch (most energy at 1000 Hz), and Rms checks the level, which must be
    // within 15% of about 2896, the RMS of a sine of amplitude 4096.
    EXPECT_GT(ToneShare(*samples, 8000, 1000), 0.9);
    EXPECT_NEAR(Rms(*samples), kToneRms, kToneRms * 0.15);
    EXPECT_NEAR(Rms(*samples), kToneRms, kToneRms * 0.15);

    const std::string wrong = Out("wrong.mp4");
    ASSERT_EQ(kd_ffmpeg_raw_to_mp4(Media("video.h264").c_str(), 264, 25.0, Media(c.file).c_str(),
                                   1 - c.codec, 8000, 1, 0, nullptr, wrong.c_str()),
              0);
    auto garbled = DecodeAudio(wrong);
    ASSERT_TRUE(garbled.ok());
    // Read with the wrong law, the level must exceed twice the tone's RMS, about 5793.
    EXPECT_GT(Rms(*garbled), 2 * kToneRms);
  }
}

TEST_F(KdFfmpegTest, RateUnknownToAacIsResampled) {
  // 16,000 samples declared at 8,001 Hz: AAC has no such rate.
  const std::string out = Out("odd.mp4");
  // At 8001 Hz the expected output is 11025 Hz, and the length must stay 16000/8001, about 2.0 s.
  ASSERT_EQ(kd_ffmpeg_raw_to_mp4(Media("video.h264").c_str(), 264, 25.0, Media("tone.alaw").c_str(),
                                 1, 8001, 1, 0, nullptr, out.c_str()),
            0)
      << kd_ffmpeg_last_error();
  auto a = ProbeStream(out, "a:0");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(Text(*a, "sample_rate"), "11025");
  EXPECT_NEAR(Number(*a, "duration"), 16000.0 / 8001, 0.05);
  auto samples = DecodeAudio(out);
  ASSERT_TRUE(samples.ok());
  // Samples made for 8000 Hz but played at 8001 Hz raise the 1000 Hz tone to 1000 × 8001/8000 =
  // 1000.125 Hz.
  EXPECT_GT(ToneShare(*samples, 11025, 1000.0 * 8001 / 8000), 0.9);
}

// The enhanced audio must differ from the plain audio but keep its length.
TEST_F(KdFfmpegTest, EnhanceFiltersAudioWithoutChangingItsLength) {
  const std::string plain = Out("plain.mp4");
  const std::string enhanced = Out("enhanced.mp4");
  for (int enhance : {0, 1}) {
    ASSERT_EQ(
        kd_ffmpeg_raw_to_mp4(Media("video.h264").c_str(), 264, 25.0, Media("tone.alaw").c_str(), 1,
                             8000, 1, enhance, nullptr, (enhance ? enhanced : plain).c_str()),
        0)
        << kd_ffmpeg_last_error();
  }
  auto a = DecodeAudio(plain);
  auto b = DecodeAudio(enhanced);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  // 80 samples at 8000 Hz is 10 ms, the most the two lengths may differ.
  EXPECT_NEAR(static_cast<double>(b->size()), static_cast<double>(a->size()), 80);
  auto probed = ProbeStream(enhanced, "a:0");
  ASSERT_TRUE(probed.ok());
  EXPECT_NEAR(Number(*probed, "duration"), 2.0, 0.05);
  // The tone lies inside the speech band and survives the filter.
  EXPECT_GT(ToneShare(*b, 8000, 1000), 0.8);
}

// A zero-byte audio file must still succeed, with one video stream and no audio stream.
TEST_F(KdFfmpegTest, EmptyAudioFileGivesVideoOnly) {
  const std::string empty = Out("empty.alaw");
  // Opening and closing the stream creates the zero-byte file.
  std::ofstream(empty).close();
  const std::string out = Out("out.mp4");
  ASSERT_EQ(kd_ffmpeg_raw_to_mp4(Media("video.h264").c_str(), 264, 25.0, empty.c_str(), 1, 8000, 1,
                                 0, nullptr, out.c_str()),
            0)
      << kd_ffmpeg_last_error();
  auto audioStreams = CountStreams(out, "audio");
  ASSERT_TRUE(audioStreams.ok());
  EXPECT_EQ(*audioStreams, 0);
  EXPECT_EQ(*CountStreams(out, "video"), 1);
}

TEST_F(KdFfmpegTest, StartsAtTheFirstKeyFrame) {
  // A recording cut mid-GOP: drop the stream's first access units up to its
  // second key frame's parameter sets, keeping only the tail of the first GOP.
  std::ifstream in(Media("video.h264"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Frames are IDR at 0 and 25; start 5 slices in (after SPS/PPS/SEI/IDR).
  size_t cut = 0;
  int slices = 0;
  // The scan looks for 3-byte start codes 00 00 01. The low 5 bits of the following byte are the
  // H.264 NAL unit type, and type 1 is a slice of a non-IDR picture; the scan stops at the fifth
  // one.
  for (size_t i = 0; i + 4 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
      const int type = bytes[i + 3] & 0x1f;
      if (type == 1 && ++slices == 5) {
        // A zero just before 00 00 01 makes it a 4-byte start code, so the cut moves back one byte
        // to keep it whole. For example, a match at i = 100 with bytes[99] == 0 gives cut = 99.
        cut = i - (i > 0 && bytes[i - 1] == 0);
        break;
      }
    }
  }
  // Zero would mean no fifth slice was found, so the test would not be cutting anything.
  ASSERT_GT(cut, 0u);
  const std::string tailPath = Out("tail.h264");
  std::ofstream(tailPath, std::ios::binary)
      .write(bytes.data() + cut, static_cast<std::streamsize>(bytes.size() - cut));
  const std::string out = Out("out.mp4");
  ASSERT_EQ(kd_ffmpeg_raw_to_mp4(tailPath.c_str(), 264, 25.0, nullptr, -1, 8000, 1, 0, nullptr,
                                 out.c_str()),
            0)
      << kd_ffmpeg_last_error();
  auto frames = VideoFrameMd5(out);
  auto source = VideoFrameMd5(Media("video.h264"), "h264");
  ASSERT_TRUE(frames.ok() && source.ok());
  // Only the second GOP: its 25 pictures, identical to the source's.
  EXPECT_EQ(*frames, std::vector<std::string>(source->begin() + 25, source->end()));
}

TEST_F(KdFfmpegTest, FailureLeavesNoFileAndKeepsTheOldOne) {
  const std::string garbage = Out("garbage.h264");
  std::ofstream(garbage) << std::string(4096, 'x');
  const std::string empty = Out("empty.h264");
  std::ofstream(empty).close();
  const std::string video = Media("video.h264");
  const std::string alaw = Media("tone.alaw");
  // Each case spoils one input; `expected` only has to appear somewhere in the error text.
  struct Case {
    const char* name;
    std::string video;
    int videoCodec;
    double frameRate;
    std::string audio;
    int audioCodec;
    int channels;
    const char* aspect;
    std::string output;
    std::string expected;  // part of the error text
  } cases[] = {
      {"missing video", Out("missing.h264"), 264, 25, alaw, 1, 1, nullptr, Out("out.mp4"),
       "cannot open the video stream: "},
      {"empty video", empty, 264, 25, alaw, 1, 1, nullptr, Out("out.mp4"),
       "the video stream holds no picture"},
      {"not a video", garbage, 264, 25, alaw, 1, 1, nullptr, Out("out.mp4"),
       "the video stream holds no picture"},
      {"unknown video codec", video, 7, 25, alaw, 1, 1, nullptr, Out("out.mp4"),
       "video codec 7 is not supported"},
      {"missing audio", video, 264, 25, Out("missing.alaw"), 1, 1, nullptr, Out("out.mp4"),
       "cannot open the audio stream: "},
      {"audio codec 5", video, 264, 25, alaw, 5, 1, nullptr, Out("out.mp4"),
       "audio codec 5 is not supported"},
      {"three channels", video, 264, 25, alaw, 1, 3, nullptr, Out("out.mp4"),
       "audio with 3 channels is not supported"},
      {"zero frame rate", video, 264, 0, alaw, 1, 1, nullptr, Out("out.mp4"),
       "frame rate 0 is not valid"},
      {"frame rate below one an hour", video, 264, 1e-4, alaw, 1, 1, nullptr, Out("out.mp4"),
       "frame rate 0.0001 is not valid"},
      {"frame rate too high to keep", video, 264, 1e6, alaw, 1, 1, nullptr, Out("out.mp4"),
       "frame rate 1e+06 is not valid"},
      {"odd aspect", video, 264, 25, alaw, 1, 1, "5:4", Out("out.mp4"),
       "unsupported aspect ratio \"5:4\""},
      {"missing output folder", video, 264, 25, alaw, 1, 1, nullptr, Out("no/such/out.mp4"),
       "cannot write to the output folder of " + Out("no/such/out.mp4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = "the previous output";
    // Before each case out.mp4 holds a known text. After the failure it must still hold that text,
    // and the folder must list only the three known files.
    std::ofstream(Out("out.mp4")) << old;
    // Some failing inputs are checked before any file is opened; the test expects the same outcome
    // either way.
    EXPECT_LT(kd_ffmpeg_raw_to_mp4(c.video.c_str(), c.videoCodec, c.frameRate, c.audio.c_str(),
                                   c.audioCodec, 8000, c.channels, 0, c.aspect, c.output.c_str()),
              0);
    EXPECT_NE(std::string(kd_ffmpeg_last_error()).find(c.expected), std::string::npos)
        << kd_ffmpeg_last_error();
    std::ifstream kept(Out("out.mp4"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), old);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"empty.h264", "garbage.h264", "out.mp4"}));
  }
  // A success clears the last failure.
  ASSERT_EQ(kd_ffmpeg_raw_to_mp4(video.c_str(), 264, 25, nullptr, -1, 8000, 1, 0, nullptr,
                                 Out("out.mp4").c_str()),
            0);
  EXPECT_STREQ(kd_ffmpeg_last_error(), "");
  EXPECT_EQ(*CountStreams(Out("out.mp4"), "video"), 1);
}

// The process's peak resident size so far, in MiB.
double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is counted in kilobytes, so dividing by 1024 gives MiB.
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(KdFfmpegTest, HostileNumbersFailBeforeAnythingIsAllocated) {
  // Rates AAC-LC cannot carry even after resampling: a speech filter set up
  // for 2^31 - 1 Hz, or 16,000 samples at 1 Hz resampled to hours of sound,
  // would take gigabytes.
  const int rates[] = {2147483647, 100000000, 96001, 3999, 8, 4, 1, 0, -8000};
  const std::string video = Media("video.h264");
  const std::string alaw = Media("tone.alaw");
  const double before = PeakMiB();
  for (int rate : rates) {
    SCOPED_TRACE(rate);
    EXPECT_LT(kd_ffmpeg_raw_to_mp4(video.c_str(), 264, 25.0, alaw.c_str(), 1, rate, 1, 1, nullptr,
                                   Out("out.mp4").c_str()),
              0);
    EXPECT_EQ(std::string(kd_ffmpeg_last_error()),
              "audio sample rate " + std::to_string(rate) + " is not valid");
    // A rejected rate must leave the folder empty, with not even a temporary output.
    EXPECT_TRUE(Listing().empty());
  }
  // The peak only ever rises, so growth under 16 MiB across all nine attempts shows that none of
  // them allocated for its rate.
  EXPECT_LT(PeakMiB() - before, 16.0);
  // The rate is not looked at without audio.
  ASSERT_EQ(kd_ffmpeg_raw_to_mp4(video.c_str(), 264, 25.0, nullptr, -1, 2147483647, 1, 1, nullptr,
                                 Out("silent.mp4").c_str()),
            0)
      << kd_ffmpeg_last_error();

  // The ends of the range convert, resampled into AAC's rates.
  struct {
    int rate;
    const char* aacRate;
  } edges[] = {{4000, "7350"}, {96000, "96000"}};
  for (const auto& edge : edges) {
    SCOPED_TRACE(edge.rate);
    const std::string out = Out(std::to_string(edge.rate) + ".mp4");
    ASSERT_EQ(kd_ffmpeg_raw_to_mp4(video.c_str(), 264, 25.0, alaw.c_str(), 1, edge.rate, 1, 1,
                                   nullptr, out.c_str()),
              0)
        << kd_ffmpeg_last_error();
    auto a = ProbeStream(out, "a:0");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(Text(*a, "sample_rate"), edge.aacRate);
    EXPECT_NEAR(Number(*a, "duration"), 16000.0 / edge.rate, 0.05);
  }
}

TEST_F(KdFfmpegTest, VideoWithoutValidParameterSetsIsNeverDone) {
  // Copied as they are, such streams make an MP4 that no player opens (an
  // empty avcC or hvcC, or a first picture that cannot decode).
  using fixtures::SpoilFirstParameterSet;
  auto h264 = fixtures::LoadSource(fixtures::Source::H264);
  auto h265 = fixtures::LoadSource(fixtures::Source::H265);
  ASSERT_TRUE(h264.ok() && h265.ok());
  struct {
    const char* name;
    fixtures::Bytes bytes;
    int codec;
  } cases[] = {
      {"h264-sps-cut.h264", SpoilFirstParameterSet(*h264, false), 264},
      {"h265-vps-cut.h265", SpoilFirstParameterSet(*h265, false), 265},
      {"h265-vps-ff.h265", SpoilFirstParameterSet(*h265, true), 265},
      {"h264-sps-ff.h264", SpoilFirstParameterSet(*h264, true), 264},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string video = Out(c.name);
    ASSERT_TRUE(fixtures::WriteBytes(video, c.bytes).ok());
    // The previous output must survive, and after each case only the spoiled input and out.mp4 may
    // be in the folder; the input is removed afterwards so the next listing holds only its own.
    WriteFile(Out("out.mp4"), "the previous output");
    EXPECT_LT(kd_ffmpeg_raw_to_mp4(video.c_str(), c.codec, 25.0, Media("tone.alaw").c_str(), 1,
                                   8000, 1, 0, nullptr, Out("out.mp4").c_str()),
              0);
    EXPECT_EQ(std::string(kd_ffmpeg_last_error()),
              "the video stream has no valid picture parameters");
    EXPECT_TRUE(ReadFile(Out("out.mp4")) == "the previous output");
    EXPECT_EQ(Listing(), (std::vector<std::string>{c.name, "out.mp4"}));
    fs::remove(video);
  }
}

TEST_F(KdFfmpegTest, DamagedOrOversizedVideoEndsInATextThatSaysWhy) {
  auto h264 = fixtures::LoadSource(fixtures::Source::H264);
  ASSERT_TRUE(h264.ok());
  // The last key picture's slice overwritten past its header: the first
  // picture still decodes.
  std::vector<fixtures::Bytes> units = fixtures::SplitAccessUnits(*h264, fixtures::Source::H264);
  // The search runs from the end, so it finds the last key picture. The assertion requires that it
  // is not the first unit, which keeps the first picture intact.
  auto lastKey = std::find_if(units.rbegin(), units.rend(), [](const fixtures::Bytes& unit) {
    return fixtures::IsKeyFrame(unit, fixtures::Source::H264);
  });
  ASSERT_TRUE(lastKey != units.rend() && lastKey != units.rend() - 1);
  // 00 00 01 65 is a start code followed by a NAL header of type 5 (0x65 & 0x1f), an IDR slice.
  const fixtures::Bytes idr = {0, 0, 1, 0x65};
  auto slice = std::search(lastKey->begin(), lastKey->end(), idr.begin(), idr.end());
  ASSERT_TRUE(lastKey->end() - slice > 100);
  // Bytes from 24 past the start code to the unit's end become 0xFF, keeping the slice header but
  // spoiling its data; the check above requires more than 100 bytes there.
  std::fill(slice + 24, lastKey->end(), 0xFF);
  fixtures::Bytes garbled;
  for (const fixtures::Bytes& unit : units) garbled.insert(garbled.end(), unit.begin(), unit.end());
  // A unit that never ends: junk without a start code after the stream.
  fixtures::Bytes junk = *h264;
  // 40 MiB of 0xFF can never form 00 00 01, so the last unit has no end, and 40 MiB exceeds the 32
  // MiB limit the expected text names.
  junk.resize(h264->size() + (40 << 20), 0xFF);
  const std::string junkFile = Out("junk.h264");
  ASSERT_TRUE(fixtures::WriteBytes(junkFile, junk).ok());
  // The same in a program stream, as FFmpeg muxes it.
  junk.resize(h264->size() + (20 << 20));
  ASSERT_TRUE(fixtures::WriteBytes(Out("junk20.h264"), junk).ok());
  const std::string junkProgramStream = Out("junk.mpg");
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel quiet -f h264 -framerate 25 -i " +
                         Out("junk20.h264") + " -c copy -f vob " + junkProgramStream)
                            .c_str()),
            0);
  // The 20 MiB raw intermediate is not needed once the program stream is written.
  fs::remove(Out("junk20.h264"));
  const std::string garbledFile = Out("garbled.h264");
  ASSERT_TRUE(fixtures::WriteBytes(garbledFile, garbled).ok());
  const struct {
    const char* name;
    std::string video;
    int codec;
    std::string text;
  } cases[] = {
      {"last key picture garbled", garbledFile, 264,
       "the last key picture of the video stream cannot be decoded"},
      {"raw stream, a unit without end", junkFile, 264,
       "the video stream holds a picture larger than 32 MiB"},
      {"program stream, a unit without end", junkProgramStream, 0,
       "the recording holds a picture larger than 16 MiB"},
      {"8208x4320", Media("video-8208x4320.h264"), 264,
       "the video stream holds pictures of 8208x4320 pixels, more than the 8192x4320 that can be "
       "converted"},
      {"MPEG-2 video", Media("video-mpeg2.mpg"), 0,
       "the recording holds MPEG-2 video, not H.264 or H.265"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Out("out.mp4"), "the previous output");
    // No audio is given, so each failure comes from the video alone.
    EXPECT_LT(kd_ffmpeg_raw_to_mp4(c.video.c_str(), c.codec, 25.0, nullptr, -1, 8000, 1, 0, nullptr,
                                   Out("out.mp4").c_str()),
              0);
    EXPECT_EQ(std::string(kd_ffmpeg_last_error()), c.text);
    EXPECT_TRUE(ReadFile(Out("out.mp4")) == "the previous output");
  }
}

TEST_F(KdFfmpegTest, AProgramStreamFarLongerThanAPictureConverts) {
  // libavformat reads the last times from near the file's end while it
  // probes: far beyond where a picture could run on, yet no picture at all.
  const std::string once = ReadFile(Media("video.mpg"));
  std::string bytes;
  while (bytes.size() < (26u << 20)) bytes += once;
  const std::string video = Out("long.mpg");
  WriteFile(video, bytes);
  ASSERT_EQ(kd_ffmpeg_raw_to_mp4(video.c_str(), 0, 25.0, nullptr, -1, 8000, 1, 0, nullptr,
                                 Out("long.mp4").c_str()),
            0)
      << kd_ffmpeg_last_error();
}

TEST_F(KdFfmpegTest, ARawStreamThatEndsInZerosKeepsItsPictures) {
  // A pre-allocated recording written only in part: its last unit runs on
  // into zeros, here 64 MiB of a sparse file.
  const std::string video = Out("zero-tail.h264");
  fs::copy_file(Media("video.h264"), video);
  // resize_file adds 64 MiB of zeros after the real stream without writing them.
  fs::resize_file(video, fs::file_size(video) + (uintmax_t{64} << 20));
  const std::string out = Out("zero-tail.mp4");
  ASSERT_EQ(kd_ffmpeg_raw_to_mp4(video.c_str(), 264, 25.0, Media("tone.alaw").c_str(), 1, 8000, 1,
                                 0, nullptr, out.c_str()),
            0)
      << kd_ffmpeg_last_error();
  auto frames = VideoFrameMd5(out);
  auto source = VideoFrameMd5(Media("video.h264"), "h264");
  ASSERT_TRUE(frames.ok() && source.ok());
  // The decoded pictures must equal the source's, and the MP4 must stay under 1 MiB, so the zeros
  // must not end up in the output.
  EXPECT_EQ(*frames, *source);
  EXPECT_LT(fs::file_size(out), uintmax_t{1} << 20);
}

TEST_F(KdFfmpegTest, EnhanceKeepsTheSoundInStepAndWhole) {
  // The sync audio cut in its second beep, so that the beep runs to the end.
  const std::string video = Media("sync.h264");
  const std::string cut = Out("cut.alaw");
  // G.711 stores one byte per sample, so 24,160 bytes is 3 s and 20 ms at 8 kHz.
  constexpr size_t kSamples = 3 * 8000 + 160;
  WriteFile(cut, ReadFile(Media("sync.alaw")).substr(0, kSamples));
  std::vector<double> late[2];
  for (int enhance : {0, 1}) {
    SCOPED_TRACE(enhance);
    const std::string out = Out("enhance" + std::to_string(enhance) + ".mp4");
    ASSERT_EQ(kd_ffmpeg_raw_to_mp4(video.c_str(), 264, 25.0, cut.c_str(), 1, 8000, 1, enhance,
                                   nullptr, out.c_str()),
              0)
        << kd_ffmpeg_last_error();
    auto by = SoundLateBy(out);
    ASSERT_TRUE(by.ok()) << by.error().text();
    late[enhance] = *by;
    // The sync file has two beeps; each must be heard within 40 ms of its picture.
    ASSERT_EQ(late[enhance].size(), 2u);
    for (double by : late[enhance]) {
      EXPECT_NEAR(by, 0.0, 0.04);
      std::printf("late %g\n", by);
    }
    // Its last 10 ms are the beep's, not the silence before it.
    auto samples = DecodeAudio(out);
    ASSERT_TRUE(samples.ok());
    ASSERT_GE(samples->size(), kSamples);
    // The tail is samples 24,080 to 24,159, the last 80 (10 ms) of the cut input. Its RMS must
    // exceed 0.5 × 32768/√2/4, about 2896: half the RMS of a sine at a quarter of full scale.
    const std::vector<int16_t> tail(samples->begin() + kSamples - 80, samples->begin() + kSamples);
    EXPECT_GT(Rms(tail), 0.5 * 32768 / std::numbers::sqrt2 / 4);
  }
  // The filter chain's delay is taken back to within a millisecond or two.
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(late[1][i], late[0][i], 0.002);
}

}  // namespace
}  // namespace kd::kdffmpeg
