// Tests of the program-stream audio path.
#include "converter/ps_convert.h"

#include <gtest/gtest.h>

#include "converter/converter.h"
#include "converter/g711_law.h"
#include "converter/ps_law.h"
#include "converter/ps_parse.h"
#include "converter/test_support.h"
#include "tests/support/bytes.h"

namespace kd::converter {
namespace {

using fixtures::Bytes;
using fixtures::PSAudioPacket;

using test_support::Join;

// A packet of stream 0xE0 (video) of the given payload size: skipped.
Bytes VideoPacket(size_t payload) {
  Bytes out = {0,
               0,
               1,
               0xE0,
               static_cast<uint8_t>((payload + 3) >> 8),
               static_cast<uint8_t>(payload + 3),
               0x81,
               0x00,
               0x00};
  out.resize(out.size() + payload, 0x33);
  return out;
}

Bytes Fill(size_t size, uint8_t value) { return Bytes(size, value); }

// A packet cut at every length, each held in a buffer of exactly that size:
// a bound not checked reads past it (caught by AddressSanitizer).
TEST(PSParseTest, CutPacketsInExactBuffers) {
  const Bytes payload = {0xD5, 0xD4, 0xD5};
  const Bytes packet = PSAudioPacket(payload, 0);
  for (size_t cut = 1; cut < packet.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Bytes exact(packet.begin(), packet.begin() + static_cast<ptrdiff_t>(cut));
    Bytes written;
    const auto sink = [&](std::span<const uint8_t> b) {
      written.insert(written.end(), b.begin(), b.end());
      return base::Error();
    };
    base::Result<ScanStep> step = scanAudioPackets(exact, false, sink);
    ASSERT_TRUE(step.ok());
    EXPECT_EQ(step->waiting, cut < 6 ? ScanStep::kNone : 0u);
    EXPECT_EQ(written, Bytes());
    ASSERT_TRUE(scanAudioPackets(exact, true, sink).ok());
    EXPECT_EQ(written, cut > 16 ? Bytes(payload.begin(), payload.begin() + (cut - 16)) : Bytes());

    EXPECT_EQ(judgeFirstAudioPayload(exact, false).law, std::nullopt);
    EXPECT_EQ(judgeFirstAudioPayload(exact, true).law,
              cut > 16 ? std::optional<std::string>("pcm_alaw") : std::nullopt);
  }
}

// The stream of packets fed in pieces of every kind of size (a byte, a few
// bytes across a start code, more than the largest packet) copies what one
// scan over the whole stream copies: short and largest packets, video
// between them, a start code among the video bytes and a packet cut at the end.
TEST(PSParseTest, PayloadStreamInAnyPiecesMatchesOneScan) {
  Bytes largest(65535 - 10);
  for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i * 7);
  const Bytes cut = PSAudioPacket(Fill(300, 0xD5), 0);
  const Bytes stream =
      Join({PSAudioPacket({0xD5, 0xD4}, 0), VideoPacket(5), PSAudioPacket(largest, 1),
            Bytes{0, 0, 1}, PSAudioPacket(Fill(10, 0x55), 2), VideoPacket(70000),
            PSAudioPacket(largest, 3), PSAudioPacket({}, 4), Bytes(cut.begin(), cut.end() - 100)});
  Bytes whole;
  const auto appendTo = [](Bytes& out) {
    return [&out](std::span<const uint8_t> b) {
      out.insert(out.end(), b.begin(), b.end());
      return base::Error();
    };
  };
  ASSERT_TRUE(scanAudioPackets(stream, true, appendTo(whole)).ok());
  ASSERT_GT(whole.size(), 2 * largest.size());
  for (const size_t piece : {size_t{1}, size_t{3}, size_t{5}, size_t{17}, size_t{4096},
                             size_t{65547}, size_t{65548}, size_t{100000}, stream.size()}) {
    SCOPED_TRACE(piece);
    Bytes pieces;
    AudioPayloadStream payloads(appendTo(pieces));
    for (size_t at = 0; at < stream.size(); at += piece) {
      const Bytes exact(
          stream.begin() + static_cast<ptrdiff_t>(at),
          stream.begin() + static_cast<ptrdiff_t>(std::min(stream.size(), at + piece)));
      ASSERT_FALSE(payloads.feed(exact));
    }
    ASSERT_FALSE(payloads.finish());
    EXPECT_EQ(pieces, whole);
  }
}

TEST(G711LawTest, CountingRule) {
  const struct {
    const char* name;
    Bytes payload;
    const char* law;
  } cases[] = {
      {"all 0xD5", Fill(320, 0xD5), "pcm_alaw"},
      {"all 0xFF", Fill(320, 0xFF), "pcm_mulaw"},
      {"one byte", {0xD5}, "pcm_alaw"},
      {"highs equal mids, ff = 2 x d5", Join({Fill(2, 0xD5), Fill(2, 0xF0)}), "pcm_alaw"},
      {"highs equal mids, ff > 2 x d5", Join({Fill(1, 0xD5), Fill(3, 0xFF), Fill(2, 0xD0)}),
       "pcm_mulaw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(countingRuleG711(c.payload), c.law);
  }
  // Quiet audio, where the rule is right, keeps it.
  EXPECT_EQ(decideG711(Fill(320, 0xD5)), "pcm_alaw");
  EXPECT_EQ(decideG711(Fill(320, 0xFF)), "pcm_mulaw");
  EXPECT_EQ(countByte(Join({Fill(3, 0xD5), Fill(2, 0xFF)}), 0xD5), 3u);
}

// The law of real tones and noise, as the program-stream path sees it.
// The counting rule's byte classes, at their edges: 0xD0 to 0xDA around
// A-law's silence code, 0xF0 to 0xFF around µ-law's.
TEST(G711LawTest, CountingRuleByteClassEdges) {
  const struct {
    uint8_t byte;
    bool mid;
    bool high;
  } cases[] = {
      {0xCF, false, false}, {0xD0, true, false},  {0xD5, true, false},  {0xDA, true, false},
      {0xDB, false, false}, {0xEF, false, false}, {0xF0, false, true},  {0xFE, false, true},
      {0xFF, false, true},  {0x00, false, false}, {0x7F, false, false}, {0xE0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << int(c.byte));
    // Beside one high byte, a mid byte ties the classes (A-law); any other
    // byte leaves the high one ahead (µ-law), a high one the more so.
    EXPECT_EQ(countingRuleG711(Bytes{c.byte, 0xF0}), c.mid ? "pcm_alaw" : "pcm_mulaw");
    // Two of it against one mid byte: only high bytes outnumber it.
    EXPECT_EQ(countingRuleG711(Bytes{c.byte, c.byte, 0xD0}), c.high ? "pcm_mulaw" : "pcm_alaw");
  }
}

TEST(G711LawTest, TonesAtEveryLevelAndNoise) {
  for (fixtures::Law law : {fixtures::Law::ALaw, fixtures::Law::MuLaw}) {
    for (int percent : {1, 5, 30, 90, 0}) {
      SCOPED_TRACE((law == fixtures::Law::ALaw ? "A-law " : "mu-law ") + std::to_string(percent) +
                   "%");
      base::Result<Bytes> tone = fixtures::LoadTone(law, percent);
      ASSERT_TRUE(tone.ok());
      const Bytes packet(tone->begin(), tone->begin() + 320);
      EXPECT_EQ(decideG711(packet), law == fixtures::Law::ALaw ? "pcm_alaw" : "pcm_mulaw");
    }
  }
}

class PSAudioTest : public testing::EngineTest {};

TEST_F(PSAudioTest, ExtractionCopiesEveryPayloadAcrossReads) {
  const size_t kMiB = 1 << 20;
  Bytes big(60000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  // A packet straddling the first 1 MiB read; short and empty packets; a
  // full-size packet that waits across the second read from further back
  // than the 64 KiB kept between reads; and one cut by the end of the file.
  const Bytes first = Join({VideoPacket(kMiB - 30000), PSAudioPacket(big, 0),
                            PSAudioPacket({1, 2, 3}, 0), Bytes{0, 0, 1, 0xC0, 0, 10}, Fill(10, 0)});
  const size_t waitingAt = 2 * kMiB - 65540;
  const Bytes stream = Join({first, VideoPacket(waitingAt - first.size() - 9),
                             PSAudioPacket(Fill(65525, 0x5A), 0), PSAudioPacket({4, 5, 6, 7}, 0)});
  const Bytes cut(stream.begin(), stream.end() - 2);
  const std::string input = Write("rec.mpg", cut);
  const std::string output = WorkPath("audio.raw");
  ExtractResult result = extractMPEGPSAudio(input, output);
  ASSERT_FALSE(result.error) << result.error.text();
  const Bytes expected = Join({big, {1, 2, 3}, Fill(65525, 0x5A), {4, 5}});
  EXPECT_EQ(result.written, expected.size());
  EXPECT_EQ(*fixtures::ReadBytes(output), expected);

  // An input already open is read from where it stands: here past the first packet.
  base::Result<base::File> open = base::File::OpenRegular(input);
  ASSERT_TRUE(open.ok());
  Bytes skipped(VideoPacket(kMiB - 30000).size() + PSAudioPacket(big, 0).size());
  ASSERT_EQ(*open->ReadFull(skipped), skipped.size());
  result = extractMPEGPSAudio(*open, output);
  ASSERT_FALSE(result.error) << result.error.text();
  EXPECT_EQ(*fixtures::ReadBytes(output), Join({{1, 2, 3}, Fill(65525, 0x5A), {4, 5}}));
}

TEST_F(PSAudioTest, FirstPayloadDecidesTheLaw) {
  const Bytes aLaw = Fill(100, 0xD5);
  const Bytes muLaw = Fill(100, 0xFF);
  const struct {
    const char* name;
    Bytes stream;
    const char* law;
  } cases[] = {
      {"first packet", Join({PSAudioPacket(muLaw, 0), PSAudioPacket(aLaw, 0)}), "pcm_mulaw"},
      {"empty packet passed over",
       Join({Bytes{0, 0, 1, 0xC0, 0, 10}, Fill(10, 0), PSAudioPacket(muLaw, 0)}), "pcm_mulaw"},
      {"no audio", VideoPacket(1000), "pcm_alaw"},
      {"after 4 MiB", Join({VideoPacket(65000), Fill(4u << 20, 0x33), PSAudioPacket(muLaw, 0)}),
       "pcm_alaw"},
      // A packet cut by a read waits for its rest: judged whole, not on the
      // few µ-law-looking bytes that the first read holds.
      {"packet across reads",
       Join({VideoPacket(65536 - 6 - 9 - 20), PSAudioPacket(Join({muLaw, Fill(1000, 0xD5)}), 0)}),
       "pcm_alaw"},
      // At the end of the input a cut packet is judged on what is there.
      {"cut at the end", Join({PSAudioPacket(Fill(50, 0xFF), 0)}), "pcm_mulaw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream = c.stream;
    if (std::string(c.name) == "cut at the end") stream.resize(17);
    EXPECT_EQ(detectG711(Write("law.mpg", stream)), c.law);
    MemorySource memory(stream);
    EXPECT_EQ(detectG711(memory), c.law) << "from memory";
  }
  EXPECT_EQ(detectG711(WorkPath("missing.mpg")), "pcm_alaw");
}

TEST_F(PSAudioTest, TDSTRecordingReachesTheLibrary) {
  for (fixtures::Law law : {fixtures::Law::ALaw, fixtures::Law::MuLaw}) {
    SCOPED_TRACE(law == fixtures::Law::ALaw ? "A-law" : "mu-law");
    fixtures::TDSTRecordingOptions options;
    options.law = law;
    base::Result<Bytes> recording = fixtures::TDSTRecording(options);
    ASSERT_TRUE(recording.ok());
    const std::string input = Write("запись.mpg", *recording);
    base::Error err = Convert(input, WorkPath("out.mp4"), {});
    ASSERT_FALSE(err) << err.text();
    const auto record = Record();
    EXPECT_EQ(record.at("video"), input);
    EXPECT_EQ(record.at("video_codec"), "0");
    EXPECT_EQ(record.at("fps"), "25");
    EXPECT_EQ(record.at("audio_codec"), law == fixtures::Law::ALaw ? "1" : "0");
    EXPECT_EQ(record.at("sample_rate"), "8000");
    EXPECT_EQ(record.at("channels"), "1");
    EXPECT_EQ(RecordedAudio(), *fixtures::LoadTone(law, 30));
  }
}

TEST_F(PSAudioTest, ProgramStreamWithoutAudioFails) {
  Bytes stream = Join({Bytes{0, 0, 1, 0xBA}, Fill(200, 0x44), VideoPacket(500)});
  std::copy_n("TDST", 4, stream.begin() + 120);
  EXPECT_EQ(Convert(Write("silent.mpg", stream), WorkPath("out.mp4"), {}),
            base::Error::Fail("raw G.711 audio not found"));
}

}  // namespace
}  // namespace kd::converter
