// Tests of the XMeye frame parser, its conversion and codec sniffing.
#include <gtest/gtest.h>

#include "base/filesystem.h"
#include "converter/codec_sniff.h"
#include "converter/converter.h"
#include "converter/test_support.h"
#include "converter/xmeye_convert.h"
#include "converter/xmeye_parse.h"
#include "tests/support/bytes.h"

namespace kd::converter {
namespace {

using fixtures::Bytes;
using fixtures::XMAudio;
using fixtures::XMTimeMark;
using fixtures::XMVideo;
using fixtures::XMVideoWithTime;

using test_support::Join;
using test_support::Repeat;

// A parser that collects what it writes.
struct Collected {
  Bytes video;
  Bytes audio;
  XMFrameParser parser{[this](std::span<const uint8_t> b) {
                         video.insert(video.end(), b.begin(), b.end());
                         return base::Error();
                       },
                       [this](std::span<const uint8_t> b) {
                         audio.insert(audio.end(), b.begin(), b.end());
                         return base::Error();
                       }};

  // Feeds the stream through parseXM's own read loop, in reads of `step` bytes.
  void feed(const Bytes& stream, size_t step) {
    MemorySource source(stream, step);
    base::Error err = readCarried(source, kXMCarryLayout, [this](auto bytes, bool final) {
      return parser.parse(bytes, final);
    });
    ASSERT_FALSE(err) << err.text();
  }
};

TEST(XMFrameParserTest, WritesFromTheFirstFCAndSamplesTheRate) {
  const Bytes v = {0xAA, 0xBB};
  const Bytes stream = Join({XMAudio({1}), XMVideo({7}), XMTimeMark(100),  // before FC: dropped
                             XMVideoWithTime(100, v), Repeat(XMVideo(v), 24), XMAudio({}),
                             XMTimeMark(101),                          // 25 frames in 1 unit
                             Repeat(XMVideo(v), 49), XMTimeMark(103),  // 49 in 2 units
                             Bytes{0, 0, 1, 0x67, 0, 0, 1}, XMAudio({5, 6})});
  for (size_t step : {size_t{1}, size_t{7}, stream.size()}) {
    SCOPED_TRACE(step);
    Collected c;
    c.feed(stream, step);
    EXPECT_EQ(c.parser.videoFrames(), 74u);
    EXPECT_EQ(c.parser.audioFrames(), 2u);  // the empty FA counts
    EXPECT_EQ(c.video, Repeat(v, 74));
    EXPECT_EQ(c.audio, (Bytes{5, 6}));
    EXPECT_EQ(c.parser.votes().winner(), 25.0);  // 25.0 and 24.5: equal counts, larger wins
  }
}

TEST(XMFrameParserTest, WithoutTimeMarksEachNewFCTimeIsASample) {
  const Bytes v = {1};
  const Bytes stream =
      Join({XMVideoWithTime(10, v), Repeat(XMVideo(v), 29), XMVideoWithTime(10, v),
            XMVideoWithTime(11, v), Repeat(XMVideo(v), 29), XMVideoWithTime(12, v)});
  Collected c;
  c.feed(stream, stream.size());
  // 31 frames from 10 to 11, 30 from 11 to 12: equal counts, the larger wins.
  EXPECT_EQ(c.parser.votes().winner(), 31.0);
}

TEST(XMFrameParserTest, DamagedLengthsDoNotSwallowFrames) {
  const Bytes v = {0x42, 0x43};
  const Bytes good =
      Join({XMTimeMark(5), XMVideoWithTime(5, v), Repeat(XMVideo(v), 24), XMTimeMark(6)});
  const struct {
    const char* name;
    Bytes damaged;
  } cases[] = {
      // Announces far more than the file holds: dropped at the end, and the
      // frames it seemed to cover are still found.
      {"length past the end", fixtures::XMVideoHeader(1000000)},
      // Above the frame limit: not a frame at all.
      {"length above 16 MiB", fixtures::XMVideoHeader(16 * 1024 * 1024 + 1)},
      // i + 8 + length would wrap in 32 bits.
      {"length near 4 GiB", fixtures::XMVideoHeader(0xFFFFFFF8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = Join({XMTimeMark(4), XMVideoWithTime(4, v), c.damaged, good});
    for (size_t step : {size_t{3}, stream.size()}) {
      Collected collected;
      collected.feed(stream, step);
      EXPECT_EQ(collected.parser.videoFrames(), 26u);
      EXPECT_EQ(collected.parser.votes().winner(), 25.0);
    }
  }
}

TEST(FrameRateVotesTest, KeysRoundToThousandths) {
  const struct {
    std::vector<double> samples;
    double winner;
  } cases[] = {
      {{25.0, 25.0, 30.0, 30.0}, 30.0},
      {{24.9996}, 25.0},
      {{24.9994}, 24.999},
      {{0.0004, 0.0004, 25.0}, 0.0},
      {{12.5, 25.0, 25.0001, 12.5004}, 25.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.winner);
    FrameRateVotes votes;
    for (double s : c.samples) votes.add(s);
    EXPECT_DOUBLE_EQ(votes.winner(), c.winner);
  }
}

// F9 marks at 1, 2, ... with the given number of pictures in each second
// (the first an FC), and a mark closing the last second.
Bytes MarkedSeconds(const std::vector<int>& pictures) {
  const Bytes v = {0x55};
  Bytes stream;
  uint32_t second = 1;
  for (int n : pictures) {
    stream = Join({stream, XMTimeMark(second), second == 1 ? XMVideoWithTime(1, v) : XMVideo(v),
                   Repeat(XMVideo(v), n - 1)});
    ++second;
  }
  return Join({stream, XMTimeMark(second)});
}

TEST(XMFrameParserTest, FrameRateIsTheVoteUnlessTheWholeStreamDisagrees) {
  const struct {
    const char* name;
    std::vector<int> pictures;
    double vote;
    double rate;
  } cases[] = {
      {"25 fps", {25, 25, 25, 25}, 25.0, 25.0},
      {"25 fps with jitter", {25, 24, 26, 25, 25}, 25.0, 25.0},
      {"12.5 fps: 13 and 12 tie, 13 wins the vote", {13, 12, 13, 12}, 13.0, 12.5},
      {"29.97 fps: within 1 % of the vote", {30, 30, 30, 30, 30, 30, 30, 30, 30, 29}, 30.0, 30.0},
      {"7.5 fps", {8, 7, 8, 7, 8, 7}, 8.0, 7.5},
      {"19.667: rounded like the keys", {20, 20, 19}, 20.0, 19.667},
      {"25 fps starting within a second", {12, 25, 25}, 25.0, 25.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collected collected;
    collected.feed(MarkedSeconds(c.pictures), 1 << 20);
    EXPECT_DOUBLE_EQ(collected.parser.votes().winner(), c.vote);
    EXPECT_DOUBLE_EQ(collected.parser.frameRate(), c.rate);
  }
  // Without F9 marks the FC times mark the seconds: 31 and 30 pictures.
  const Bytes v = {1};
  Collected fc;
  fc.feed(Join({XMVideoWithTime(10, v), Repeat(XMVideo(v), 30), XMVideoWithTime(11, v),
                Repeat(XMVideo(v), 29), XMVideoWithTime(12, v)}),
          1 << 20);
  EXPECT_DOUBLE_EQ(fc.parser.votes().winner(), 31.0);
  EXPECT_DOUBLE_EQ(fc.parser.frameRate(), 30.5);

  // The clock jumps an hour ahead between two marks: that second is no
  // part of the stream's rate.
  Collected jump;
  jump.feed(
      Join({XMTimeMark(1), XMVideoWithTime(1, v), Repeat(XMVideo(v), 24), XMTimeMark(2),
            Repeat(XMVideo(v), 25), XMTimeMark(3600), Repeat(XMVideo(v), 25), XMTimeMark(3601)}),
      1 << 20);
  EXPECT_DOUBLE_EQ(jump.parser.frameRate(), 25.0);
}

// Marks at each group of pictures, none after the last group: the sound,
// which starts with the first picture, says where the stream ends.
TEST(XMFrameParserTest, TheLastGroupEndsWithTheSound) {
  const auto stream = [](const std::vector<int>& groups, double fps, size_t soundBytes) {
    const Bytes v = {0x55};
    const size_t perPicture = static_cast<size_t>(8000 / fps);
    Bytes out;
    uint32_t time = 100;
    size_t sound = 0;
    for (int n : groups) {
      out = Join({out, XMTimeMark(time), XMVideoWithTime(time, v)});
      for (int i = 0; i < n; ++i) {
        if (i > 0) out = Join({out, XMVideo(v)});
        const size_t bytes = std::min(perPicture, soundBytes - sound);
        sound += bytes;
        if (bytes > 0) out = Join({out, XMAudio(Bytes(bytes, 0xD5))});
      }
      ++time;
    }
    // What is left of the sound comes after the last picture.
    for (; sound < soundBytes; sound += 8000) {
      out = Join({out, XMAudio(Bytes(std::min<size_t>(8000, soundBytes - sound), 0xD5))});
    }
    return out;
  };
  const std::vector<int> groups = {13, 12, 13, 12, 13, 12, 13, 12, 13, 12};  // 125 pictures
  const struct {
    const char* name;
    size_t soundBytes;
    double rate;
  } cases[] = {
      {"10 s of sound: 125 pictures in 10 s", 80000, 12.5},
      {"no sound: the last group is left out", 0, 12.556},
      {"sound ending before the last mark tells nothing", 70000, 12.556},
      {"sound far too long for the last group tells nothing", 800000, 12.556},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collected collected;
    collected.feed(stream(groups, 12.5, c.soundBytes), 1 << 20);
    EXPECT_DOUBLE_EQ(collected.parser.votes().winner(), 13.0);
    EXPECT_DOUBLE_EQ(collected.parser.frameRate(), c.rate);
  }
  // A mark closing the last group decides by itself, with or without sound.
  Collected closed;
  closed.feed(Join({stream(groups, 12.5, 80000), XMTimeMark(110)}), 1 << 20);
  EXPECT_DOUBLE_EQ(closed.parser.frameRate(), 12.5);
}

// Every kind of frame cut at every length, each held in a buffer of exactly
// that size: a bound not checked reads past it (caught by AddressSanitizer).
TEST(XMFrameParserTest, CutFramesInExactBuffers) {
  const Bytes frames[] = {XMTimeMark(7), XMAudio({1, 2, 3}), XMVideoWithTime(7, {4, 5}),
                          XMVideo({6, 7, 8})};
  for (const Bytes& frame : frames) {
    SCOPED_TRACE(frame[3]);
    for (size_t cut = 1; cut < frame.size(); ++cut) {
      SCOPED_TRACE(cut);
      const Bytes exact(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(cut));
      Collected collected;
      base::Result<ScanStep> waiting = collected.parser.parse(exact, false);
      ASSERT_TRUE(waiting.ok());
      EXPECT_EQ(waiting->waiting, cut < 4 ? ScanStep::kNone : 0u);
      ASSERT_TRUE(collected.parser.parse(exact, true).ok());
      EXPECT_EQ(collected.parser.videoFrames() + collected.parser.audioFrames(), 0u);
    }
  }
}

class ParseXMTest : public testing::EngineTest {};

// Several MiB through parseXM's own 1 MiB reads, with an FC header cut by
// the first read's end and big frames across the later ones.
TEST_F(ParseXMTest, FramesAcrossReadBoundaries) {
  constexpr size_t kRead = 1 << 20;
  Bytes first(kRead - 5 - 24 - 16, 0x11);  // the next FC header starts 5 bytes before 1 MiB
  Bytes big(700 * 1024, 0x22);
  Bytes stream = Join({XMTimeMark(50), XMVideoWithTime(50, first)});
  ASSERT_EQ(stream.size(), kRead - 5);
  Bytes expected = first;
  for (int i = 0; i < 8; ++i) {
    big[1] = static_cast<uint8_t>(i);
    stream = Join({stream, i == 0 ? XMVideoWithTime(50, big) : XMVideo(big), XMAudio({9, 9})});
    expected = Join({expected, big});
  }
  stream = Join({stream, XMTimeMark(51)});
  ASSERT_GT(stream.size(), 6 * kRead);

  base::Result<XMParseResult> parsed = parseXM(Write("big.bin", stream));
  ASSERT_TRUE(parsed.ok()) << parsed.error().text();
  EXPECT_EQ(parsed->frameRate, 9.0);
  EXPECT_EQ(*fixtures::ReadBytes(parsed->videoPath), expected);
  EXPECT_EQ(*fixtures::ReadBytes(parsed->audioPath), Repeat({9, 9}, 8));
  parsed->folder.remove();
  EXPECT_FALSE(base::IsDirectory(parsed->folder.path()));
}

TEST(CodecSniffTest, FirstParameterSetDecides) {
  const struct {
    Bytes bytes;
    int codec;
  } cases[] = {
      {{0, 0, 0, 1, 0x67, 0x64}, 264},
      {{0, 0, 0, 1, 0x40, 0x01}, 265},
      {{0, 0, 1, 0x41, 0x9A}, 265},           // type 32 for H.265 before the H.264 test
      {{0, 0, 1, 0xE7, 0, 0, 1, 0x68}, 264},  // top bit set: no H.264 SPS
      {{0, 0, 1, 0x65, 0, 0, 1, 0x06}, 0},
      {{0, 0, 1}, 0},
      {{}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sniffElementaryCodec(cases[i].bytes), cases[i].codec);
  }
}

class XMeyeConvertTest : public testing::EngineTest {};

TEST_F(XMeyeConvertTest, RealRecordingsReachTheLibraryWhole) {
  const struct {
    fixtures::Source video;
    bool withAudio;
    bool withTimeMarks;
    const char* name;
    const char* codec;
  } cases[] = {
      {fixtures::Source::H264, true, true, "rec.bin", "264"},
      {fixtures::Source::H265, true, true, "rec.h264", "265"},  // the content decides
      {fixtures::Source::H264, false, false, "без звука.264", "264"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::XMRecordingOptions options;
    options.video = c.video;
    options.withAudio = c.withAudio;
    options.withTimeMarks = c.withTimeMarks;
    base::Result<Bytes> recording = fixtures::XMeyeRecording(options);
    ASSERT_TRUE(recording.ok());
    base::Error err = Convert(Write(c.name, *recording), WorkPath("out.mp4"), {"4:3", false});
    ASSERT_FALSE(err) << err.text();
    const auto record = Record();
    EXPECT_EQ(record.at("video_codec"), c.codec);
    EXPECT_EQ(record.at("fps"), "25");
    EXPECT_NE(record.at("audio"), "(null)");
    EXPECT_EQ(record.at("audio_codec"), "1");
    EXPECT_EQ(record.at("sample_rate"), "8000");
    EXPECT_EQ(record.at("channels"), "1");
    EXPECT_EQ(record.at("aspect"), "4:3");
    EXPECT_EQ(RecordedVideo(), *fixtures::LoadSource(c.video));
    EXPECT_EQ(RecordedAudio(),
              c.withAudio ? *fixtures::LoadSource(fixtures::Source::ALaw) : Bytes());
  }
}

TEST_F(XMeyeConvertTest, ExtensionDecidesWhenTheContentCannot) {
  const Bytes stream = Join({XMVideoWithTime(1, {9, 9}), XMVideoWithTime(2, {9})});
  for (const auto& [name, codec] :
       {std::pair{"a.H265", "265"}, {"a.265", "265"}, {"a.h264", "264"}, {"a.dat", "264"}}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(Convert(Write(name, stream), WorkPath("out.mp4"), {}));
    EXPECT_EQ(Record().at("video_codec"), codec);
  }
}

TEST_F(XMeyeConvertTest, StreamsWithoutUsableFramesFail) {
  const Bytes v = {1};
  const struct {
    const char* name;
    Bytes stream;
    const char* error;
  } cases[] = {
      {"clip.h264", *fixtures::LoadSource(fixtures::Source::H264), "XMeye frames not found"},
      {"clip.h265", *fixtures::LoadSource(fixtures::Source::H265), "XMeye frames not found"},
      {"only FD.bin", Join({XMVideo(v), XMAudio(v), XMTimeMark(3)}), "XMeye frames not found"},
      {"one time.bin", Join({XMVideoWithTime(7, v), XMVideoWithTime(7, v)}),
       "XMeye timestamps not found"},
      {"slow.bin", Join({XMTimeMark(1), XMVideoWithTime(1, v), XMTimeMark(4000)}),
       "XMeye FPS calculation error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(Write(c.name, c.stream), WorkPath("out.mp4"), {}),
              base::Error::Fail(c.error));
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace kd::converter
