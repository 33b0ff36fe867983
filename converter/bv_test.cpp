// Tests of the BV demultiplexer.
#include "converter/bv_parse.h"

#include <gtest/gtest.h>

#include "base/environment.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "converter/converter.h"
#include "converter/paths.h"
#include "converter/test_support.h"
#include "tests/support/bytes.h"

namespace kd::converter {
namespace {

using fixtures::BVFrame;
using fixtures::BVHeader;
using fixtures::BVHeaderFields;
using fixtures::Bytes;

using test_support::Join;

// Video frame content whose bytes must reach the library unchanged.
const Bytes kPayload = {0, 0, 0, 1, 0x67, 1, 2, 3};

// Only the first 24 bytes, the frame header, are decoded, so each size is judged without a
// payload: 268435456 equals kBVMaxPayload and passes, 268435457 and 0xFFFFFFFF fail.
TEST(BVTest, FrameHeaderLimitsAndFrameRate) {
  const struct {
    int64_t size;
    bool ok;
  } sizes[] = {{0, true}, {268435456, true}, {268435457, false}, {0xFFFFFFFF, false}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.size);
    const Bytes header = BVFrame(kBVFrameVideoKey, 0, {}, c.size);
    base::Result<BVFrameHeader> decoded =
        decodeBVFrameHeader(std::span<const uint8_t, kBVFrameHeaderSize>(header.data(), 24));
    EXPECT_EQ(decoded.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(decoded.error().text(), "BV frame too large");
    }
  }

  // Traces of bvFrameRate: count 0 or 1 and equal first and last fall back to 25; 3 frames over 80
  // ms give 2 * 1000 / 80 = 25; 2 frames over 1001 ms give 1000 / 1001. The last case spans the
  // whole uint64 range, which still gives a tiny positive rate.
  const struct {
    uint64_t count, first, last;
    double fps;
  } rates[] = {
      {0, 0, 0, 25.0},
      {1, 500, 500, 25.0},
      {7, 40, 40, 25.0},
      {26, 0, 1000, 25.0},
      {3, 0, 80, 25.0},
      {2, 0, 1001, 1000.0 / 1001},
      {2, 0, ~uint64_t{0}, 1000.0 / 18446744073709551615.0},
  };
  for (const auto& r : rates) {
    SCOPED_TRACE(r.count);
    EXPECT_DOUBLE_EQ(bvFrameRate(r.count, r.first, r.last), r.fps);
  }
}

class BVConvertTest : public testing::EngineTest {};

// Every damaged file must fail with the text of its own kind of damage and leave no temporary
// files behind.
TEST_F(BVConvertTest, DamagedFilesFailWithTheirKind) {
  const Bytes head = BVHeader({});
  const Bytes video = BVFrame(kBVFrameVideoKey, 0, kPayload);
  BVHeaderFields videoOnlyCodec1;
  videoOnlyCodec1.videoCodec = 1;
  videoOnlyCodec1.streamFlags = kBVFlagVideo;
  BVHeaderFields badAudio;
  badAudio.streamFlags = kBVFlagAudio;
  badAudio.audioCodec = kBVAudioCodecLast + 1;
  BVHeaderFields wrongMagic;
  wrongMagic.magic = 0x20151106;
  // One byte short of the 64-byte header.
  Bytes shortHead(head.begin(), head.begin() + 63);
  Bytes badFrameMagic = video;
  // Breaks the third byte of the frame magic.
  badFrameMagic[2] = 0x16;
  BVHeaderFields codec1WithAudio;
  // Video codec 1 is neither H.264 nor H.265, so the header's video is unusable.
  codec1WithAudio.videoCodec = 1;

  const struct {
    const char* name;
    Bytes file;
    const char* error;
  } cases[] = {
      {"header cut", shortHead, "unexpected EOF"},
      {"wrong magic", BVHeader(wrongMagic), "bad BV header magic"},
      {"video codec 1 only", Join({BVHeader(videoOnlyCodec1), video}),
       "BV contains no supported streams"},
      {"audio codec 8 only", Join({BVHeader(badAudio), video}), "BV contains no supported streams"},
      {"no frames", head, "BV contains no frames"},
      {"frame header cut", Join({head, video, Bytes(23, 0x10)}), "unexpected EOF"},
      {"one stray byte", Join({head, video, Bytes{0x10}}), "unexpected EOF"},
      {"bad frame magic", Join({head, badFrameMagic}), "bad BV frame magic"},
      {"too large", Join({head, BVFrame(kBVFrameVideoKey, 0, {}, 268435457)}),
       "BV frame too large"},
      {"payload missing", Join({head, BVFrame(kBVFrameVideoKey, 0, {}, 10)}), "EOF"},
      {"payload cut", Join({head, BVFrame(kBVFrameVideoKey, 0, {1, 2, 3}, 10)}), "unexpected EOF"},
      {"only skipped frames", Join({head, BVFrame(7, 0, kPayload)}), "BV contains no frames"},
      // Audio alone is refused by the header, whatever the body holds.
      {"video dropped, audio kept",
       Join({BVHeader(codec1WithAudio), video, BVFrame(kBVFrameAudio, 0, {1})}),
       "BV audio-only conversion is not supported by library backend"},
      {"video dropped, no audio", Join({BVHeader(codec1WithAudio), video}),
       "BV audio-only conversion is not supported by library backend"},
      {"video dropped, body damaged", Join({BVHeader(codec1WithAudio), badFrameMagic}),
       "BV audio-only conversion is not supported by library backend"},
  };
  // Some cases fail after the temporary folder exists (frame damage, no frames), so the empty
  // leftovers show that cleanup runs on those returns as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::Error err = bvConvert(Write("damaged.bv", c.file), WorkPath("out.mp4"), "", false);
    EXPECT_EQ(err, base::Error::Fail(c.error));
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>());
  }
  // Nothing can be read at all.
  EXPECT_EQ(Convert(Write("magic-only.bv", {0x05, 0x11, 0x15, 0x20}), WorkPath("o.mp4"), {}),
            base::Error::Fail("unexpected EOF"));
}

// The header's refusals need no temporary folder: where none can be made,
// they still come with their own texts.
TEST_F(BVConvertTest, HeaderRefusalsComeBeforeAnyTemporaryFolder) {
  // Both refusals are decided from the header before TempFolder::Create, so they keep their own
  // texts even where no temporary folder can be made.
  BVHeaderFields audioOnly;
  audioOnly.videoCodec = 1;
  BVHeaderFields noStreams;
  noStreams.streamFlags = 0;
  const Bytes frames =
      Join({BVFrame(kBVFrameVideoKey, 0, kPayload), BVFrame(kBVFrameAudio, 0, {1})});
  // TMPDIR, TMP and TEMP all point at a path that does not exist.
  const std::string missing = base::JoinPath(temp_, "missing");
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) ASSERT_FALSE(base::SetEnv(name, missing));
  const struct {
    const char* name;
    Bytes file;
    const char* error;
  } cases[] = {
      {"audio only", Join({BVHeader(audioOnly), frames}),
       "BV audio-only conversion is not supported by library backend"},
      {"no supported streams", Join({BVHeader(noStreams), frames}),
       "BV contains no supported streams"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bvConvert(Write("refused.bv", c.file), WorkPath("out.mp4"), "", false),
              base::Error::Fail(c.error));
  }
  // A file the header lets through needs the folder, and fails for the lack.
  base::Error err =
      bvConvert(Write("usable.bv", Join({BVHeader({}), frames})), WorkPath("out.mp4"), "", false);
  // The usable file passes the header checks and then fails on the folder, with a text unlike
  // either refusal.
  EXPECT_TRUE(err);
  for (const auto& c : cases) EXPECT_NE(err.text(), c.error);
  // The failed attempt must not create the missing folder.
  EXPECT_FALSE(base::IsDirectory(missing));
}

// Full recordings for both video codecs and both audio laws: the demultiplexed streams handed to
// the library must equal the fixture sources byte for byte, and the header values and options must
// show up in the record.
TEST_F(BVConvertTest, RealRecordingReachesTheLibraryWhole) {
  const struct {
    fixtures::Source codec;
    fixtures::Law law;
    const char* name;
  } cases[] = {{fixtures::Source::H264, fixtures::Law::ALaw, "H.264"},
               {fixtures::Source::H265, fixtures::Law::ALaw, "H.265"},
               {fixtures::Source::H264, fixtures::Law::MuLaw, "H.264 with mu-law audio"}};
  for (const auto& [codec, law, name] : cases) {
    SCOPED_TRACE(name);
    const bool mu = law == fixtures::Law::MuLaw;
    fixtures::BVRecordingOptions options;
    options.video = codec;
    options.audio = law;
    base::Result<Bytes> recording = fixtures::BVRecording(options);
    ASSERT_TRUE(recording.ok()) << recording.error().text();
    // A non-ASCII folder and file name must reach the library intact.
    const std::string output = WorkPath("вывод/клип.mp4");
    base::Error err = Convert(Write("клип.bv", *recording), output, {"16:9", true});
    ASSERT_FALSE(err) << err.text();
    const auto record = Record();
    EXPECT_EQ(record.at("video_codec"), codec == fixtures::Source::H264 ? "264" : "265");
    EXPECT_EQ(record.at("fps"), "25");
    EXPECT_EQ(record.at("audio_codec"), mu ? "0" : "1");
    EXPECT_EQ(record.at("sample_rate"), "8000");
    EXPECT_EQ(record.at("channels"), "1");
    EXPECT_EQ(record.at("enhance"), "1");
    EXPECT_EQ(record.at("aspect"), "16:9");
    EXPECT_EQ(record.at("output"), output);
    EXPECT_EQ(RecordedVideo(), *fixtures::LoadSource(codec));
    const Bytes audio =
        *fixtures::LoadSource(mu ? fixtures::Source::MuLaw : fixtures::Source::ALaw);
    EXPECT_EQ(RecordedAudio(), audio);
  }
}

// Header values as the library receives them: audio codec 8 is outside 0 to 7, so no audio file
// goes with it; a sample rate of 0 or below is recorded as 8000; a nonzero channels flag is
// recorded as two channels.
TEST_F(BVConvertTest, HeaderValuesBecomeLibraryArguments) {
  BVHeaderFields audio8;
  audio8.audioCodec = 8;
  BVHeaderFields stereo;
  stereo.sampleRate = 0;
  stereo.channelsFlag = 5;
  stereo.audioCodec = 7;
  BVHeaderFields negativeRate;
  negativeRate.sampleRate = -3;
  negativeRate.audioCodec = -1;
  const struct {
    const char* name;
    BVHeaderFields head;
    const char* audio;
    const char* audioCodec;
    const char* sampleRate;
    const char* channels;
  } cases[] = {
      {"audio codec 8 is dropped", audio8, "(null)", "-1", "8000", "1"},
      {"rate 0, channels flag 5", stereo, "file", "7", "8000", "2"},
      {"negative rate, codec -1", negativeRate, "(null)", "-1", "8000", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Video frames at 10 ms and 1011 ms with an audio frame between them; the empty key frame
    // still counts toward the rate.
    const Bytes file =
        Join({BVHeader(c.head), BVFrame(kBVFrameVideoOther, 10, kPayload),
              BVFrame(kBVFrameAudio, 0, {9, 9}), BVFrame(kBVFrameVideoKey, 1011, {})});
    base::Error err = Convert(Write("args.bv", file), WorkPath("out.mp4"), {});
    ASSERT_FALSE(err) << err.text();
    const auto record = Record();
    if (std::string(c.audio) == "(null)") {
      EXPECT_EQ(record.at("audio"), "(null)");
    } else {
      EXPECT_EQ(RecordedAudio(), (Bytes{9, 9}));
    }
    EXPECT_EQ(record.at("audio_codec"), c.audioCodec);
    EXPECT_EQ(record.at("sample_rate"), c.sampleRate);
    EXPECT_EQ(record.at("channels"), c.channels);
    EXPECT_EQ(record.at("aspect"), "(null)");
    EXPECT_EQ(record.at("enhance"), "0");
    // Two frames 1,001 ms apart; the empty one counts too.
    EXPECT_EQ(std::stod(record.at("fps")), 1000.0 / 1001);
    // The empty second video frame adds no bytes, so the video stream is the first payload alone.
    EXPECT_EQ(RecordedVideo(), kPayload);
  }
}

// The header announces usable video but the body holds only audio: the one audio frame passes the
// "no frames" check, zero video frames give the default 25 fps, and the video file stays empty.
TEST_F(BVConvertTest, VideoSelectedButOnlyAudioFramesGivesAnEmptyVideo) {
  const Bytes file = Join({BVHeader({}), BVFrame(kBVFrameAudio, 0, {1, 2})});
  base::Error err = Convert(Write("audio.bv", file), WorkPath("out.mp4"), {});
  ASSERT_FALSE(err) << err.text();
  EXPECT_EQ(Record().at("fps"), "25");
  EXPECT_EQ(RecordedVideo(), Bytes());
}

}  // namespace
}  // namespace kd::converter
