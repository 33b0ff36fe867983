// convert_test.cpp - recorder files through Convert and the native library,
// judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>

#include "base/environment.h"
#include "converter/converter.h"
#include "kdffmpeg/media_check.h"
#include "tests/e2e/recording_cases.h"
#include "tests/fixtures/recordings.h"
#include "tests/fixtures/spoiled_streams.h"
#include "tests/fixtures/sync_recordings.h"
#include "tests/support/scratch_dir.h"

namespace kd::e2e {
namespace {

namespace fs = std::filesystem;
using kdffmpeg::testing::CountStreams;
using kdffmpeg::testing::DecodeAudio;
using kdffmpeg::testing::FlashTimes;
using kdffmpeg::testing::ProbeStream;
using kdffmpeg::testing::SoundLateBy;
using kdffmpeg::testing::StreamInfo;
using kdffmpeg::testing::ToneShare;
using kdffmpeg::testing::VideoFrameMd5;

// A missing key gives an empty string, so the EXPECT_EQ checks report a readable value instead of
// failing on the lookup.
std::string Entry(const StreamInfo& info, const std::string& key) {
  auto it = info.find(key);
  return it == info.end() ? "" : it->second;
}

// A missing or non-numeric entry parses as 0.
double Number(const StreamInfo& info, const std::string& key) {
  return std::atof(Entry(info, key).c_str());
}

// Root mean square of the samples, in sample units. For {3, -4} it gives sqrt(25 / 2), about 3.54.
// An empty vector gives 0 rather than dividing by zero.
double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Gives each test its own scratch folder, with a temp subfolder set as TMPDIR. The members depend
// on declaration order: dir_ is built from scratch_ and temp_ from dir_. tmpdir_ captures the
// caller's TMPDIR at construction, before SetUp replaces it, so TearDown can restore it or unset
// it.
class ConvertEndToEnd : public ::testing::Test {
 protected:
  // A temporary folder of the tests' own: conversions sweep the one they
  // use, and must leave nothing in it.
  void SetUp() override {
    fs::create_directories(temp_);
    // SetEnv returns an error that is false on success.
    ASSERT_FALSE(base::SetEnv("TMPDIR", temp_.string()));
  }
  void TearDown() override {
    // Anything a conversion left in its temporary folder fails the test here.
    EXPECT_TRUE(fs::is_empty(temp_)) << "temporary files left behind";
    if (tmpdir_) {
      EXPECT_FALSE(base::SetEnv("TMPDIR", *tmpdir_));
    } else {
      EXPECT_FALSE(base::UnsetEnv("TMPDIR"));
    }
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes the recording and converts it into "<name>.mp4".
  std::string Convert(const std::string& inputName, const fixtures::Bytes& bytes,
                      const converter::Options& options) {
    const std::string input = Path(inputName);
    EXPECT_TRUE(fixtures::WriteBytes(input, bytes).ok());
    // The output goes under out/, named from the input's stem: "plain.rkd" becomes out/plain.mp4.
    // This helper does not create out/ itself.
    const std::string output = Path("out/" + fs::path(inputName).stem().string() + ".mp4");
    const base::Error err = converter::Convert(input, output, options);
    // EXPECT rather than ASSERT, so the path is still returned and the probes that follow report
    // what is missing.
    EXPECT_FALSE(err) << err.text();
    return output;
  }

  test_support::ScratchDir scratch_{"kd-e2e-"};
  fs::path dir_{scratch_.path()};
  fs::path temp_ = dir_ / "temp";
  std::optional<std::string> tmpdir_ = base::GetEnv("TMPDIR");
};

// Every recording kind must decode to exactly the pictures of its raw source, checked by per-frame
// MD5s taken from the raw H.264 and H.265 streams.
TEST_F(ConvertEndToEnd, EveryRecordingKindConverts) {
  const auto h264 = VideoFrameMd5(fixtures::SourcePath(fixtures::Source::H264), "h264");
  const auto h265 = VideoFrameMd5(fixtures::SourcePath(fixtures::Source::H265), "hevc");
  ASSERT_TRUE(h264.ok() && h265.ok());
  // Guards the reference itself: a short decode here would make the later comparisons meaningless.
  ASSERT_EQ(h264->size(), size_t{fixtures::kSourceFrames});

  for (const RecordingCase& c : RecordingCases()) {
    SCOPED_TRACE(c.name);
    auto bytes = c.build();
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    const std::string out = Convert(c.inputName, *bytes, c.options);

    auto v = ProbeStream(out, "v:0");
    ASSERT_TRUE(v.ok()) << v.error().text();
    EXPECT_EQ(Entry(*v, "codec_name"), CodecName(c.video));
    EXPECT_EQ(Entry(*v, "codec_tag_string"), SampleEntry(c.video));
    EXPECT_EQ(Entry(*v, "nb_read_frames"), std::to_string(fixtures::kSourceFrames));
    EXPECT_EQ(Entry(*v, "avg_frame_rate"), "25/1");
    EXPECT_NEAR(Number(*v, "duration"), 2.0, 0.01);
    // An empty displayAspect means the case does not check the aspect.
    if (!c.displayAspect.empty()) {
      EXPECT_EQ(Entry(*v, "display_aspect_ratio"), c.displayAspect);
    }
    auto frames = VideoFrameMd5(out);
    ASSERT_TRUE(frames.ok());
    // H.265 cases are compared with the H.265 reference, and every other case with the H.264 one.
    EXPECT_EQ(*frames, c.video == fixtures::Source::H265 ? *h265 : *h264);

    auto audioStreams = CountStreams(out, "audio");
    ASSERT_TRUE(audioStreams.ok());
    // Exactly one AAC stream when the recording has sound, and none otherwise.
    EXPECT_EQ(*audioStreams, c.hasAudio ? 1 : 0);
    if (c.hasAudio) {
      auto a = ProbeStream(out, "a:0");
      ASSERT_TRUE(a.ok());
      EXPECT_EQ(Entry(*a, "codec_name"), "aac");
      EXPECT_EQ(Entry(*a, "profile"), "LC");
      EXPECT_EQ(Entry(*a, "sample_rate"), "8000");
      EXPECT_NEAR(Number(*a, "duration"), 2.0, 0.05);
    }
  }
}

TEST_F(ConvertEndToEnd, XMeyeRatesBetweenWholeNumbersKeepPictureAndSoundTogether) {
  // Marks in whole seconds: at 12.5 fps the seconds hold 13 and 12 pictures,
  // at 29.97 mostly 30. Marks at each group of 13 or 12 pictures, none after
  // the last group: only the sound says how long that one lasts.
  const struct {
    double fps;
    int frames;
    std::vector<int> markedGroups;
    const char* rate;
  } cases[] = {{12.5, 50, {}, "25/2"}, {29.97, 300, {}, ""}, {12.5, 125, {13, 12}, "25/2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    SCOPED_TRACE(c.markedGroups.size());
    fixtures::XMRecordingOptions o;
    o.fps = c.fps;
    o.frames = c.frames;
    o.markedGroups = c.markedGroups;
    auto bytes = fixtures::XMeyeRecording(o);
    ASSERT_TRUE(bytes.ok());
    const std::string out = Convert(
        "rate-" + std::to_string(c.frames) + "-" + std::to_string(c.markedGroups.size()) + ".264",
        *bytes, {});
    auto v = ProbeStream(out, "v:0");
    auto a = ProbeStream(out, "a:0");
    ASSERT_TRUE(v.ok() && a.ok());
    EXPECT_EQ(Entry(*v, "nb_read_frames"), std::to_string(c.frames));
    // An empty rate string skips the frame-rate check.
    if (*c.rate != 0) {
      EXPECT_EQ(Entry(*v, "avg_frame_rate"), c.rate);
    }
    const double sound = Number(*a, "duration");
    // The sound must last frames divided by fps, e.g. 125 / 12.5 = 10 s.
    EXPECT_NEAR(sound, c.frames / c.fps, 0.05);
    // The picture duration must be within 0.5% of the sound's, which is 0.05 s at 10 s.
    EXPECT_NEAR(Number(*v, "duration"), sound, sound * 0.005);
  }
}

TEST_F(ConvertEndToEnd, ProgramStreamAudioKeepsItsLaw) {
  // The engine tells the law from the samples; read with the wrong one, the
  // tone would come out several times too loud.
  for (fixtures::Law law : {fixtures::Law::MuLaw, fixtures::Law::ALaw}) {
    const bool mu = law == fixtures::Law::MuLaw;
    SCOPED_TRACE(mu ? "mu-law" : "A-law");
    fixtures::TDSTRecordingOptions o;
    o.law = law;
    // A tone at 30% of full scale. The test then checks that over 90% of the decoded sound is the
    // 440 Hz tone at 8000 Hz.
    o.tonePercent = 30;
    auto bytes = fixtures::TDSTRecording(o);
    ASSERT_TRUE(bytes.ok());
    const std::string out = Convert(mu ? "mu.avi" : "a.avi", *bytes, {});
    auto samples = DecodeAudio(out);
    ASSERT_TRUE(samples.ok());
    EXPECT_GT(ToneShare(*samples, 8000, 440), 0.9);
    // A sine's RMS is its peak over the square root of 2: 0.30 × 32767 / 1.414 ≈ 6951, with a 15%
    // tolerance of about 1043.
    const double toneRms = 0.30 * 32767 / std::numbers::sqrt2;
    EXPECT_NEAR(Rms(*samples), toneRms, toneRms * 0.15);
  }
}

TEST_F(ConvertEndToEnd, EnhanceChangesAudioButNotItsDuration) {
  auto bytes = fixtures::BVRecording({});
  ASSERT_TRUE(bytes.ok());
  const std::string plain = Convert("plain.rkd", *bytes, {});
  // The second member of the options turns enhancement on, as in the other tests that pass {"",
  // enhance}.
  const std::string enhanced = Convert("enhanced.rkd", *bytes, {"", true});
  auto a = DecodeAudio(plain);
  auto b = DecodeAudio(enhanced);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  auto pa = ProbeStream(plain, "a:0");
  auto pb = ProbeStream(enhanced, "a:0");
  ASSERT_TRUE(pa.ok() && pb.ok());
  // The enhanced sound differs sample for sample but must last within 0.01 s of the plain sound.
  EXPECT_NEAR(Number(*pb, "duration"), Number(*pa, "duration"), 0.01);
}

// Names up to the file system's 255 bytes convert; the temporary MP4
// beside the output must fit too, and leaves nothing behind.
TEST_F(ConvertEndToEnd, EveryValidOutputNameConverts) {
  auto bytes = fixtures::BVRecording({});
  ASSERT_TRUE(bytes.ok());
  const std::string input = Path("запись.rkd");
  ASSERT_TRUE(fixtures::WriteBytes(input, *bytes).ok());
  std::string cyrillic;
  // The two names are 230 + 4 = 234 bytes and 200 + 51 + 4 = 255 bytes, the second at the limit.
  for (int i = 0; i < 100; ++i) cyrillic += "я";  // 200 bytes
  for (const std::string& name :
       {std::string(230, 'a') + ".mp4", cyrillic + std::string(51, 'b') + ".mp4"}) {
    SCOPED_TRACE(name.size());
    fs::create_directories(dir_ / "long");
    const std::string output = Path("long/" + name);
    const base::Error err = converter::Convert(input, output, {});
    ASSERT_FALSE(err) << err.text();
    auto v = ProbeStream(output, "v:0");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(Entry(*v, "nb_read_frames"), std::to_string(fixtures::kSourceFrames));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "long")) {
      names.push_back(entry.path().filename().string());
    }
    // The folder must hold the output alone, so no temporary file is left beside it.
    EXPECT_EQ(names, std::vector<std::string>{name});
    // Cleared so the next name starts from an empty folder.
    fs::remove_all(dir_ / "long");
  }
}

TEST_F(ConvertEndToEnd, LibraryFailureKeepsTheExistingOutput) {
  auto bytes = fixtures::BVRecording({});
  ASSERT_TRUE(bytes.ok());
  (*bytes)[28] = 5;  // the header's audio codec: one the library cannot honour
  const std::string input = Path("odd-audio.rkd");
  ASSERT_TRUE(fixtures::WriteBytes(input, *bytes).ok());
  fs::create_directories(dir_ / "out");
  const std::string output = Path("out/odd-audio.mp4");
  // A file already at the output path must come through the failed conversion unchanged.
  std::ofstream(output) << "kept";

  const base::Error err = converter::Convert(input, output, {});
  EXPECT_EQ(err, base::Error::Fail("audio codec 5 is not supported"));
  std::ifstream kept(output);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  // Only that one file remains in out/: no temporary output is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 1);
}

TEST_F(ConvertEndToEnd, SoundStartsWithThePictureAfterLeadingNonKeyFrames) {
  // The sync recording cut before a key frame: the pictures up to the next
  // key frame (frame 40) cannot be shown and are dropped, and their sound
  // must go with them.
  struct Case {
    const char* name;
    int firstFrame;
    bool enhance;
    int frames;                   // in the MP4
    std::vector<double> flashes;  // when the MP4 shows them
  } cases[] = {
      {"from-a-key-frame", 0, false, 100, {2.0, 3.0}},
      {"30-before-a-key-frame", 10, false, 60, {0.4, 1.4}},
      {"10-before-a-key-frame", 30, false, 60, {0.4, 1.4}},
      {"30-before-a-key-frame-enhanced", 10, true, 60, {0.4, 1.4}},
  };
  // Keyed by firstFrame. An enhanced case must come after the plain case with the same firstFrame,
  // or the lookup finds an empty vector and the size check fails.
  std::map<int, std::vector<double>> plainLate;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = fixtures::SyncBVRecording(c.firstFrame);
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    const std::string out = Convert(std::string(c.name) + ".rkd", *bytes, {"", c.enhance});
    auto v = ProbeStream(out, "v:0");
    auto a = ProbeStream(out, "a:0");
    ASSERT_TRUE(v.ok() && a.ok());
    EXPECT_EQ(Entry(*v, "nb_read_frames"), std::to_string(c.frames));
    EXPECT_NEAR(Number(*a, "duration"), Number(*v, "duration"), 0.05);
    auto flashes = FlashTimes(out);
    ASSERT_TRUE(flashes.ok());
    ASSERT_EQ(flashes->size(), c.flashes.size());
    for (size_t i = 0; i < c.flashes.size(); ++i) EXPECT_NEAR((*flashes)[i], c.flashes[i], 0.001);
    auto late = SoundLateBy(out);
    ASSERT_TRUE(late.ok()) << late.error().text();
    // Each measured lag must stay within 40 ms, one picture at 25 fps.
    for (double by : *late) EXPECT_NEAR(by, 0.0, 0.04);
    if (!c.enhance) {
      plainLate[c.firstFrame] = *late;
    } else {
      // The speech filter's delay is taken back: in step with the plain sound.
      ASSERT_EQ(plainLate[c.firstFrame].size(), late->size());
      for (size_t i = 0; i < late->size(); ++i) {
        EXPECT_NEAR((*late)[i], plainLate[c.firstFrame][i], 0.005);
      }
    }
  }
}

TEST_F(ConvertEndToEnd, ProgramStreamKeepsItsOwnFrameRate) {
  // 300 pictures at 29.97 fps: timed at the engine's 25 fps they would last
  // 12 s against 10 s of sound.
  auto bytes = fixtures::TDSTRecording2997();
  ASSERT_TRUE(bytes.ok()) << bytes.error().text();
  const std::string out = Convert("ntsc.avi", *bytes, {});
  auto v = ProbeStream(out, "v:0");
  auto a = ProbeStream(out, "a:0");
  ASSERT_TRUE(v.ok() && a.ok());
  EXPECT_EQ(Entry(*v, "nb_read_frames"), "300");
  EXPECT_EQ(Entry(*v, "avg_frame_rate"), "30000/1001");
  EXPECT_NEAR(Number(*a, "duration"), 10.0, 0.05);
  // The pictures and the sound may differ by 0.5% of the sound's duration, about 0.05 s over 10 s.
  EXPECT_NEAR(Number(*v, "duration"), Number(*a, "duration"), 0.005 * Number(*a, "duration"));
  // The pictures themselves come through bit for bit.
  auto source = VideoFrameMd5(fs::path(fixtures::SourcePath(fixtures::Source::H264))
                                  .replace_filename("video-2997.mpg")
                                  .string());
  auto frames = VideoFrameMd5(out);
  ASSERT_TRUE(source.ok() && frames.ok());
  EXPECT_EQ(*frames, *source);
}

TEST_F(ConvertEndToEnd, ReorderedPicturesPlayInDisplayOrder) {
  // x264 with two B-frames; x265 as it comes: four, in a pyramid, with open
  // GOPs.
  const struct {
    fixtures::Source codec;
    const char* file;
    const char* demuxer;
  } streams[] = {{fixtures::Source::H264, "video-bframes.h264", "h264"},
                 {fixtures::Source::H265, "video-bframes.h265", "hevc"}};
  // Each source is wrapped both as a BV recording and as an XMeye recording. Each wrapped
  // recording must decode to the source's frames in the same order.
  for (const auto& stream : streams) {
    const std::string source = fixtures::MediaPath(stream.file);
    auto sourceFrames = VideoFrameMd5(source, stream.demuxer);
    ASSERT_TRUE(sourceFrames.ok());
    ASSERT_EQ(sourceFrames->size(), size_t{fixtures::kSourceFrames});
    auto video = fixtures::ReadBytes(source);
    auto alaw = fixtures::LoadSource(fixtures::Source::ALaw);
    ASSERT_TRUE(video.ok() && alaw.ok());
    fixtures::BVRecordingOptions bv;
    bv.video = stream.codec;
    fixtures::XMRecordingOptions xm;
    xm.video = stream.codec;
    const struct {
      std::string name;
      base::Result<fixtures::Bytes> bytes;
    } recordings[] = {
        {std::string("bv-") + stream.demuxer + ".rkd",
         fixtures::WrapBV(fixtures::SplitAccessUnits(*video, stream.codec), *alaw, bv)},
        {std::string("xmeye-") + stream.demuxer +
             (stream.codec == fixtures::Source::H265 ? ".h265" : ".h264"),
         fixtures::XMeyeRecordingOf(*video, xm)},
    };
    for (const auto& recording : recordings) {
      SCOPED_TRACE(recording.name);
      // The wrapping results are checked here, inside the trace, so a failure is reported with its
      // recording's name.
      ASSERT_TRUE(recording.bytes.ok()) << recording.bytes.error().text();
      const std::string out = Convert(recording.name, *recording.bytes, {});
      auto v = ProbeStream(out, "v:0");
      ASSERT_TRUE(v.ok()) << v.error().text();
      EXPECT_EQ(Entry(*v, "nb_read_frames"), std::to_string(fixtures::kSourceFrames));
      // The first picture is shown at 0, as the sound starts.
      EXPECT_EQ(Number(*v, "start_time"), 0.0);
      EXPECT_NEAR(Number(*v, "duration"), 2.0, 0.01);
      // Every picture, in the order the encoder was given them.
      auto frames = VideoFrameMd5(out);
      ASSERT_TRUE(frames.ok());
      EXPECT_EQ(*frames, *sourceFrames);
      auto warnings = kdffmpeg::testing::DecodeWarnings(out);
      ASSERT_TRUE(warnings.ok());
      // The decoder must report no warnings at all while reading the output.
      EXPECT_EQ(*warnings, "");
    }
  }
}

TEST_F(ConvertEndToEnd, ARecordingThatEndsInZerosConvertsItsPictures) {
  // A recorder pre-allocates its file and dies part way: the last frame it
  // announced, 64 MiB, is zeros on disk (a sparse file here).
  auto h264 = fixtures::LoadSource(fixtures::Source::H264);
  auto alaw = fixtures::LoadSource(fixtures::Source::ALaw);
  auto sourceFrames = VideoFrameMd5(fixtures::SourcePath(fixtures::Source::H264), "h264");
  ASSERT_TRUE(h264.ok() && alaw.ok() && sourceFrames.ok());
  // 64 shifted left 20 gives 67,108,864 bytes, 64 MiB.
  constexpr uint64_t kTail = uint64_t{64} << 20;
  fixtures::Bytes bytes =
      fixtures::WrapBV(fixtures::SplitAccessUnits(*h264, fixtures::Source::H264), *alaw, {});
  // Only the header is appended, announcing kTail bytes. resize_file then supplies those bytes as
  // zeros.
  const fixtures::Bytes header = fixtures::BVFrame(2, 3000, {}, static_cast<int64_t>(kTail));
  bytes.insert(bytes.end(), header.begin(), header.end());
  const std::string input = Path("zero-tail.rkd");
  ASSERT_TRUE(fixtures::WriteBytes(input, bytes).ok());
  // Extending past the written end fills with zeros, without writing them out.
  fs::resize_file(input, bytes.size() + kTail);
  const std::string out = Path("out/zero-tail.mp4");
  const base::Error err = converter::Convert(input, out, {});
  ASSERT_FALSE(err) << err.text();
  auto frames = VideoFrameMd5(out);
  ASSERT_TRUE(frames.ok());
  EXPECT_EQ(*frames, *sourceFrames);
  // The zeros are not in it either.
  EXPECT_LT(fs::file_size(out), uintmax_t{1} << 20);
}

// The process's peak resident size so far, in MiB.
double PeakMiB() {
  // ru_maxrss is a high-water mark. It is divided by 1024 on the reading that it counts KiB, as
  // Linux reports it.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

TEST_F(ConvertEndToEnd, HostileRecordingsEndInAClearText) {
  auto h264 = fixtures::LoadSource(fixtures::Source::H264);
  auto h265 = fixtures::LoadSource(fixtures::Source::H265);
  auto alaw = fixtures::LoadSource(fixtures::Source::ALaw);
  ASSERT_TRUE(h264.ok() && h265.ok() && alaw.ok());
  // Writes the rate little-endian into bytes 32 to 35 of the BV recording, which the expected
  // texts show are taken as the audio sample rate. For example, 100000000 is 0x05F5E100 and is
  // written as 00 E1 F5 05.
  auto withRate = [&](int32_t rate) {
    fixtures::Bytes bv =
        fixtures::WrapBV(fixtures::SplitAccessUnits(*h264, fixtures::Source::H264), *alaw, {});
    for (int i = 0; i < 4; ++i)
      bv[32 + i] = static_cast<uint8_t>(static_cast<uint32_t>(rate) >> (8 * i));
    return bv;
  };
  // fill selects one of SpoilFirstParameterSet's two ways of spoiling the first parameter set; the
  // cases name them "cut" and "ff".
  auto spoiled = [&](const fixtures::Bytes& stream, fixtures::Source codec, bool fill) {
    fixtures::BVRecordingOptions o;
    o.video = codec;
    return fixtures::WrapBV(
        fixtures::SplitAccessUnits(fixtures::SpoilFirstParameterSet(stream, fill), codec), *alaw,
        o);
  };
  // A recorder that changed codec part way, the header naming the first.
  auto changing = [&](const fixtures::Bytes& first, const fixtures::Bytes& second,
                      fixtures::Source codec) {
    // The second stream is split with its own codec and appended after the first, while the header
    // keeps the first codec. The expected texts put the change after the first stream's 50
    // pictures.
    const fixtures::Source other =
        codec == fixtures::Source::H264 ? fixtures::Source::H265 : fixtures::Source::H264;
    std::vector<fixtures::Bytes> units = fixtures::SplitAccessUnits(first, codec);
    for (fixtures::Bytes& unit : fixtures::SplitAccessUnits(second, other)) units.push_back(unit);
    fixtures::BVRecordingOptions o;
    o.video = codec;
    return fixtures::WrapBV(units, *alaw, o);
  };
  auto huge = fixtures::ReadBytes(fixtures::MediaPath("video-8208x4320.h264"));
  auto mpeg2 = fixtures::ReadBytes(fixtures::MediaPath("video-mpeg2.mpg"));
  ASSERT_TRUE(huge.ok() && mpeg2.ok());
  const fixtures::Bytes beyond8k =
      fixtures::WrapBV(fixtures::SplitAccessUnits(*huge, fixtures::Source::H264), *alaw, {});
  struct Case {
    const char* name;
    fixtures::Bytes bytes;
    bool enhance;
    std::string text;  // the whole text
  } cases[] = {
      {"rate-2147483647", withRate(2147483647), true, "audio sample rate 2147483647 is not valid"},
      {"rate-100000000", withRate(100000000), true, "audio sample rate 100000000 is not valid"},
      {"rate-1", withRate(1), false, "audio sample rate 1 is not valid"},
      {"rate-4", withRate(4), true, "audio sample rate 4 is not valid"},
      {"rate-8", withRate(8), false, "audio sample rate 8 is not valid"},
      {"h264-sps-cut", spoiled(*h264, fixtures::Source::H264, false), false,
       "the video stream has no valid picture parameters"},
      {"h265-vps-cut", spoiled(*h265, fixtures::Source::H265, false), false,
       "the video stream has no valid picture parameters"},
      {"h265-vps-ff", spoiled(*h265, fixtures::Source::H265, true), false,
       "the video stream has no valid picture parameters"},
      {"h264-then-h265", changing(*h264, *h265, fixtures::Source::H264), false,
       "the video stream changes from H.264 to H.265 after 50 pictures"},
      {"h265-then-h264", changing(*h265, *h264, fixtures::Source::H265), false,
       "the video stream changes from H.265 to H.264 after 50 pictures"},
      {"beyond-8k", beyond8k, false,
       "the video stream holds pictures of 8208x4320 pixels, more than the 8192x4320 that can "
       "be converted"},
      {"mpeg2-tdst", fixtures::WrapTDST(*mpeg2, *alaw, 320), false,
       "the recording holds MPEG-2 video, not H.264 or H.265"},
  };
  // Taken before all cases. Because the peak only grows, the final check bounds the largest
  // allocation over every case together.
  const double before = PeakMiB();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input =
        Path(std::string(c.name) + (std::string(c.name).ends_with("tdst") ? ".avi" : ".rkd"));
    ASSERT_TRUE(fixtures::WriteBytes(input, c.bytes).ok());
    const base::Error err =
        converter::Convert(input, Path("out/" + std::string(c.name) + ".mp4"), {"", c.enhance});
    // The error is true when the conversion failed.
    ASSERT_TRUE(err);
    // Never the engine's temporary file: the user has only the recording.
    EXPECT_EQ(err.text(), c.text);
    // A refused recording must leave nothing in out/.
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  }
  // The library never allocates for what it refuses.
  EXPECT_LT(PeakMiB() - before, 64.0);
}

}  // namespace
}  // namespace kd::e2e
