// access_unit_splitter_test.cpp - the splitter gives libavformat's access
// units and key flags, whatever the stream holds and however it is cut into
// pieces, and so does reading a raw stream through VideoInput.
#include "kdffmpeg/access_unit_splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kdffmpeg/access_unit_reference.h"
#include "kdffmpeg/conversion.h"
#include "kdffmpeg/read_ahead_source.h"
#include "kdffmpeg/video_input.h"
#include "tests/fixtures/recordings.h"
#include "tests/support/bytes.h"
#include "tests/support/scratch_dir.h"

namespace kd::kdffmpeg {
namespace {

using fixtures::Bytes;
using testing::AccessUnits;
using testing::DemuxAccessUnits;
using testing::FirstDifference;
using testing::SplitterAccessUnits;

struct Codec {
  const char* name;
  fixtures::Source source;
  AVCodecID id;
  int videoCodec;
};
constexpr Codec kCodecs[] = {
    {"h264", fixtures::Source::H264, AV_CODEC_ID_H264, kVideoH264},
    {"h265", fixtures::Source::H265, AV_CODEC_ID_HEVC, kVideoH265},
};

// Single bytes, a few (start codes cut anywhere), a page, the library's own
// piece size, and all at once.
constexpr size_t kPieceSizes[] = {1, 7, 4096, 65536, 0};

// A fixed seed, so that a failure shows again on every run.
Bytes Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

Bytes Cut(const Bytes& stream, size_t size) { return Bytes(stream.begin(), stream.begin() + size); }

Bytes Flipped(Bytes stream, uint32_t seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < 12; ++i) {
    stream[random() % stream.size()] ^= static_cast<uint8_t>(1 + random() % 255);
  }
  return stream;
}

struct Variant {
  std::string name;
  Bytes bytes;
  bool pictures = true;  // holds any that a conversion would open
};

// The stream as it came and damaged as recorders and copies damage it.
std::vector<Variant> Variants(const Bytes& stream) {
  return {
      {"whole", stream},
      {"garbage before the first start code", test_support::Join({Noise(3000, 1), stream})},
      {"cut inside a frame", Cut(stream, stream.size() * 3 / 5)},
      {"bytes flipped", Flipped(stream, 2)},
      {"two streams joined", test_support::Repeat(stream, 2)},
      {"garbage only", Noise(5000, 3), false},
      {"nothing", {}, false},
  };
}

class AccessUnitSplitterTest : public ::testing::Test {
 protected:
  // Damaged streams are the point here, not FFmpeg's complaints about them.
  static void SetUpTestSuite() { av_log_set_level(AV_LOG_QUIET); }
  Bytes Media(const Codec& codec) {
    auto bytes = fixtures::LoadSource(codec.source);
    EXPECT_TRUE(bytes.ok()) << bytes.error().text();
    return bytes.ok() ? *bytes : Bytes();
  }
  // The bytes as a file, for libavformat.
  std::string File(const Bytes& bytes) {
    return dir_.write("stream" + std::to_string(files_++), bytes);
  }

  test_support::ScratchDir dir_{"kdffmpeg-splitter-"};
  int files_ = 0;
};

TEST_F(AccessUnitSplitterTest, CutsTheUnitsLibavformatDemuxesInPiecesOfAnySize) {
  for (const Codec& codec : kCodecs) {
    for (const Variant& variant : Variants(Media(codec))) {
      SCOPED_TRACE(std::string(codec.name) + ", " + variant.name);
      auto expected = DemuxAccessUnits(File(variant.bytes), codec.id);
      ASSERT_TRUE(expected.ok()) << expected.error().text();
      if (variant.name == "whole") {
        ASSERT_EQ(expected->size(), size_t{fixtures::kSourceFrames});
        EXPECT_TRUE(expected->front().key);
      }
      for (size_t pieceBytes : kPieceSizes) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceBytes));
        auto got = SplitterAccessUnits(variant.bytes, codec.id, pieceBytes);
        ASSERT_TRUE(got.ok()) << got.error().text();
        EXPECT_EQ(FirstDifference(*expected, *got), "");
      }
    }
  }
}

// The conversion reads with its own read size after probing; the units are
// the same as with the demuxer's own, with or without probing.
TEST_F(AccessUnitSplitterTest, LibavformatsUnitsDoNotDependOnHowItReads) {
  const testing::DemuxOptions readings[] = {{true, 65536}, {false, 0}, {false, 65536}};
  for (const Codec& codec : kCodecs) {
    for (const Variant& variant : Variants(Media(codec))) {
      SCOPED_TRACE(std::string(codec.name) + ", " + variant.name);
      const std::string path = File(variant.bytes);
      auto expected = DemuxAccessUnits(path, codec.id);
      ASSERT_TRUE(expected.ok()) << expected.error().text();
      for (const testing::DemuxOptions& reading : readings) {
        SCOPED_TRACE(std::string(reading.findStreamInfo ? "probed" : "not probed") +
                     ", read size " + std::to_string(reading.rawPacketBytes));
        auto got = DemuxAccessUnits(path, codec.id, reading);
        ASSERT_TRUE(got.ok()) << got.error().text();
        EXPECT_EQ(FirstDifference(*expected, *got), "");
      }
    }
  }
}

TEST_F(AccessUnitSplitterTest, AStopFromTheSinkEndsTheCut) {
  const Codec& codec = kCodecs[0];
  const Bytes stream = Media(codec);
  auto all = SplitterAccessUnits(stream, codec.id, 0);
  ASSERT_TRUE(all.ok()) << all.error().text();
  ASSERT_EQ(all->size(), size_t{fixtures::kSourceFrames});
  // The first unit, one in the middle, and the last, which only the finish
  // hands over.
  for (size_t stopAt : {size_t{1}, all->size() / 2, all->size()}) {
    for (size_t pieceBytes : {size_t{7}, stream.size()}) {
      SCOPED_TRACE("stop at unit " + std::to_string(stopAt) + ", pieces of " +
                   std::to_string(pieceBytes));
      auto splitter = AccessUnitSplitter::Create(codec.id);
      ASSERT_TRUE(splitter.ok()) << splitter.error().text();
      AccessUnits got;
      const AccessUnitSplitter::Sink sink = [&](PacketPtr packet) {
        got.push_back(testing::ToAccessUnit(*packet));
        return got.size() < stopAt;
      };
      bool goOn = true;
      for (size_t at = 0; goOn && at < stream.size(); at += pieceBytes) {
        const size_t size = std::min(pieceBytes, stream.size() - at);
        auto fed = splitter->Feed({stream.data() + at, size}, static_cast<int64_t>(at), sink);
        ASSERT_TRUE(fed.ok()) << fed.error().text();
        goOn = *fed;
        // Only the piece that completes the stopping unit says stop.
        EXPECT_EQ(goOn, got.size() < stopAt);
      }
      if (goOn) {
        auto finished = splitter->Finish(sink);
        ASSERT_TRUE(finished.ok()) << finished.error().text();
        EXPECT_FALSE(*finished);
      }
      ASSERT_EQ(got.size(), stopAt);
      EXPECT_EQ(FirstDifference(AccessUnits(all->begin(), all->begin() + stopAt), got), "");
    }
  }
}

TEST_F(AccessUnitSplitterTest, ZerosPastTheKeptLengthOfARunNeverReachTheParser) {
  // Zero runs of every kind: short ones that stay, one just over the kept
  // length, and a pre-allocated file's tail, from the middle of the stream
  // and from its end.
  for (const Codec& codec : kCodecs) {
    const Bytes stream = Media(codec);
    auto units = SplitterAccessUnits(stream, codec.id, 0);
    ASSERT_TRUE(units.ok()) << units.error().text();
    std::vector<Bytes> parts;
    for (size_t i = 0; i < units->size(); ++i) {
      parts.push_back(units->at(i).bytes);
      if (i == 10) parts.push_back(Bytes(100, 0));
      if (i == 20) parts.push_back(Bytes(kZeroRunKeptBytes + 1, 0));
      if (i == 30) parts.push_back(Bytes(3 * kZeroRunKeptBytes + 5, 0));
    }
    parts.push_back(Bytes(10 * kZeroRunKeptBytes + 3, 0));
    const Bytes padded = test_support::Join(parts);
    for (size_t kept : {size_t{3}, size_t{64}, kZeroRunKeptBytes}) {
      auto expected = DemuxAccessUnits(File(testing::SqueezeZeroRuns(padded, kept)), codec.id);
      ASSERT_TRUE(expected.ok()) << expected.error().text();
      ASSERT_EQ(expected->size(), units->size());
      for (size_t pieceBytes : kPieceSizes) {
        SCOPED_TRACE(std::string(codec.name) + ", " + std::to_string(kept) +
                     " zeros kept, pieces of " + std::to_string(pieceBytes));
        auto got = SplitterAccessUnits(padded, codec.id, pieceBytes, {.zeroRunKept = kept});
        ASSERT_TRUE(got.ok()) << got.error().text();
        EXPECT_EQ(FirstDifference(*expected, *got), "");
      }
    }
  }
}

TEST_F(AccessUnitSplitterTest, AUnitOverTheBudgetEndsTheCutWithAText) {
  for (const Codec& codec : kCodecs) {
    const Bytes stream = Media(codec);
    auto all = SplitterAccessUnits(stream, codec.id, 0);
    ASSERT_TRUE(all.ok()) << all.error().text();
    size_t largest = 0, at = 0;
    for (size_t i = 0; i < all->size(); ++i) {
      if (all->at(i).bytes.size() > largest) largest = all->at(i).bytes.size(), at = i;
    }
    // A unit of junk that never ends, as a garbled recording may hold.
    const Bytes junk = test_support::Join({stream, Bytes(3 << 19, 0xFF)});
    const struct {
      const char* name;
      Bytes bytes;
      size_t budget;
      size_t kept;  // units as without a budget: before the failure, or all
      std::string text;
    } cases[] = {
        {"the largest unit just fits", stream, largest, all->size(), ""},
        {"the largest unit is a byte over", stream, largest - 1, at,
         "the video stream holds a picture larger than " + std::to_string(largest - 1) + " bytes"},
        {"junk after the stream", junk, size_t{1} << 20, all->size() - 1,
         "the video stream holds a picture larger than 1 MiB"},
        // The junk rides on the last unit.
        {"junk, the real budget", junk, kMaxAccessUnitBytes, all->size() - 1, ""},
    };
    for (const auto& c : cases) {
      for (size_t pieceBytes : kPieceSizes) {
        if (pieceBytes < 4096 && c.bytes.size() > stream.size()) continue;  // slow, no news
        SCOPED_TRACE(std::string(codec.name) + ", " + c.name + ", pieces of " +
                     std::to_string(pieceBytes));
        AccessUnits got;
        const base::Error err =
            testing::SplitInto(c.bytes, codec.id, pieceBytes, {.maxUnitBytes = c.budget}, got);
        EXPECT_EQ(err.text(), c.text);
        ASSERT_LE(c.kept, all->size());
        EXPECT_EQ(
            FirstDifference(AccessUnits(all->begin(), all->begin() + c.kept),
                            AccessUnits(got.begin(), got.begin() + std::min(got.size(), c.kept))),
            "");
        if (!c.text.empty()) {
          EXPECT_EQ(got.size(), c.kept);
        }
      }
    }
  }
}

// `stream`, whose first unit is `first` bytes long, with that unit grown by
// filler data so that the next one starts at `at`, and more copies after it
// up to `size`.
Bytes FirstUnitGrown(const Codec& codec, const Bytes& stream, size_t first, size_t at,
                     size_t size) {
  // A filler NAL unit belongs to the access unit before it.
  Bytes filler =
      codec.id == AV_CODEC_ID_HEVC ? Bytes{0, 0, 0, 1, 38 << 1, 1} : Bytes{0, 0, 0, 1, 12};
  filler.resize(at - first - 1, 0xFF);
  filler.push_back(0x80);  // the stop bit
  const Bytes head(stream.begin(), stream.begin() + first);
  const Bytes rest(stream.begin() + first, stream.end());
  Bytes bytes = test_support::Join({head, filler, rest});
  while (bytes.size() < size) bytes = test_support::Join({bytes, stream});
  return bytes;
}

TEST_F(AccessUnitSplitterTest, ReadingARawStreamGivesLibavformatsUnits) {
  constexpr size_t kBlock = ReadAheadSource::kBlockBytes;
  for (const Codec& codec : kCodecs) {
    const Bytes stream = Media(codec);
    auto units = DemuxAccessUnits(File(stream), codec.id);
    ASSERT_TRUE(units.ok()) << units.error().text();
    std::vector<Variant> variants = Variants(stream);
    // Units across the read-ahead's blocks; one spans a whole block and
    // ends just before the next block's end, where FFmpeg's parser reads a
    // little past the bytes it is given.
    variants.push_back(
        {"a unit across a whole block",
         FirstUnitGrown(codec, stream, units->front().bytes.size(), 2 * kBlock - 10, 3 * kBlock)});
    for (const Variant& variant : variants) {
      if (!variant.pictures) continue;
      SCOPED_TRACE(std::string(codec.name) + ", " + variant.name);
      const std::string path = File(variant.bytes);
      auto expected = DemuxAccessUnits(path, codec.id);
      ASSERT_TRUE(expected.ok()) << expected.error().text();
      auto input = VideoInput::Open(path, path, codec.videoCodec);
      ASSERT_TRUE(input.ok()) << input.error().text();
      AccessUnits got;
      const base::Error read = input->ReadAll([&got](PacketPtr packet) {
        got.push_back(testing::ToAccessUnit(*packet));
        return true;
      });
      ASSERT_TRUE(read.ok()) << read.text();
      EXPECT_EQ(FirstDifference(*expected, got), "");
    }
  }
}

}  // namespace
}  // namespace kd::kdffmpeg
