// convert_test.cpp - recorder files through Convert and the native library,
// judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "converter/converter.h"
#include "kdffmpeg/media_check.h"
#include "tests/e2e/recording_cases.h"
#include "tests/fixtures/recordings.h"
#include "tests/support/scratch_dir.h"

namespace kd::e2e {
namespace {

namespace fs = std::filesystem;
using kdffmpeg::testing::CountStreams;
using kdffmpeg::testing::DecodeAudio;
using kdffmpeg::testing::ProbeStream;
using kdffmpeg::testing::StreamInfo;
using kdffmpeg::testing::ToneShare;
using kdffmpeg::testing::VideoFrameMd5;

std::string Entry(const StreamInfo& info, const std::string& key) {
  auto it = info.find(key);
  return it == info.end() ? "" : it->second;
}

double Number(const StreamInfo& info, const std::string& key) {
  return std::atof(Entry(info, key).c_str());
}

double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class ConvertEndToEnd : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes the recording and converts it into "<name>.mp4".
  std::string Convert(const std::string& inputName, const fixtures::Bytes& bytes,
                      const converter::Options& options) {
    const std::string input = Path(inputName);
    EXPECT_TRUE(fixtures::WriteBytes(input, bytes).ok());
    const std::string output = Path("out/" + fs::path(inputName).stem().string() + ".mp4");
    const base::Error err = converter::Convert(input, output, options);
    EXPECT_FALSE(err) << err.text();
    return output;
  }

  test_support::ScratchDir scratch_{"kd-e2e-"};
  fs::path dir_{scratch_.path()};
};

TEST_F(ConvertEndToEnd, EveryRecordingKindConverts) {
  const auto h264 = VideoFrameMd5(fixtures::SourcePath(fixtures::Source::H264), "h264");
  const auto h265 = VideoFrameMd5(fixtures::SourcePath(fixtures::Source::H265), "hevc");
  ASSERT_TRUE(h264.ok() && h265.ok());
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
    if (!c.displayAspect.empty()) {
      EXPECT_EQ(Entry(*v, "display_aspect_ratio"), c.displayAspect);
    }
    auto frames = VideoFrameMd5(out);
    ASSERT_TRUE(frames.ok());
    EXPECT_EQ(*frames, c.video == fixtures::Source::H265 ? *h265 : *h264);

    auto audioStreams = CountStreams(out, "audio");
    ASSERT_TRUE(audioStreams.ok());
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
  // at 29.97 mostly 30.
  const struct {
    double fps;
    int frames;
  } cases[] = {{12.5, 50}, {29.97, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    fixtures::XMRecordingOptions o;
    o.fps = c.fps;
    o.frames = c.frames;
    auto bytes = fixtures::XMeyeRecording(o);
    ASSERT_TRUE(bytes.ok());
    const std::string out = Convert("rate-" + std::to_string(c.frames) + ".264", *bytes, {});
    auto v = ProbeStream(out, "v:0");
    auto a = ProbeStream(out, "a:0");
    ASSERT_TRUE(v.ok() && a.ok());
    EXPECT_EQ(Entry(*v, "nb_read_frames"), std::to_string(c.frames));
    const double sound = Number(*a, "duration");
    EXPECT_NEAR(sound, c.frames / c.fps, 0.05);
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
    o.tonePercent = 30;
    auto bytes = fixtures::TDSTRecording(o);
    ASSERT_TRUE(bytes.ok());
    const std::string out = Convert(mu ? "mu.avi" : "a.avi", *bytes, {});
    auto samples = DecodeAudio(out);
    ASSERT_TRUE(samples.ok());
    EXPECT_GT(ToneShare(*samples, 8000, 440), 0.9);
    const double toneRms = 0.30 * 32767 / std::numbers::sqrt2;
    EXPECT_NEAR(Rms(*samples), toneRms, toneRms * 0.15);
  }
}

TEST_F(ConvertEndToEnd, EnhanceChangesAudioButNotItsDuration) {
  auto bytes = fixtures::BVRecording({});
  ASSERT_TRUE(bytes.ok());
  const std::string plain = Convert("plain.rkd", *bytes, {});
  const std::string enhanced = Convert("enhanced.rkd", *bytes, {"", true});
  auto a = DecodeAudio(plain);
  auto b = DecodeAudio(enhanced);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  auto pa = ProbeStream(plain, "a:0");
  auto pb = ProbeStream(enhanced, "a:0");
  ASSERT_TRUE(pa.ok() && pb.ok());
  EXPECT_NEAR(Number(*pb, "duration"), Number(*pa, "duration"), 0.01);
}

TEST_F(ConvertEndToEnd, LibraryFailureKeepsTheExistingOutput) {
  auto bytes = fixtures::BVRecording({});
  ASSERT_TRUE(bytes.ok());
  (*bytes)[28] = 5;  // the header's audio codec: one the library cannot honour
  const std::string input = Path("odd-audio.rkd");
  ASSERT_TRUE(fixtures::WriteBytes(input, *bytes).ok());
  fs::create_directories(dir_ / "out");
  const std::string output = Path("out/odd-audio.mp4");
  std::ofstream(output) << "kept";

  const base::Error err = converter::Convert(input, output, {});
  EXPECT_EQ(err, base::Error::Fail("audio codec 5 is not supported"));
  std::ifstream kept(output);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kd::e2e
