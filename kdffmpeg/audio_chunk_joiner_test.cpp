// audio_chunk_joiner_test.cpp - where two chunks' codings are spliced.
#include "kdffmpeg/audio_chunk_joiner.h"

#include <gtest/gtest.h>

#include <map>

namespace kd::kdffmpeg {
namespace {

using enum WindowSequence;
constexpr AacWindow kLong = {OnlyLong, 1};

// Packets `first` to `last`, long windows but where `other` says.
EncodedChunk Chunk(size_t chunk, int64_t first, int64_t last,
                   const std::map<int64_t, std::optional<AacWindow>>& other) {
  // Builds the windows only, with no packets, since FindJoin reads nothing else.
  EncodedChunk c;
  c.chunk = chunk;
  c.firstPacket = first;
  for (int64_t p = first; p <= last; ++p) {
    auto it = other.find(p);
    c.windows.push_back(it == other.end() ? std::optional(kLong) : it->second);
  }
  return c;
}

TEST(AudioChunkJoinerTest, SplicesWhereBothSidesAgreeOnALongWindow) {
  // Chunk 1 of 20 frames starts at packet 21; the earlier chunk reaches 28.
  const ChunkPlan plan{20, 1024};
  ASSERT_EQ(plan.NominalJoin(1), 21);
  ASSERT_EQ(plan.LastJoin(1), 26);
  const std::optional<AacWindow> kShort = AacWindow{EightShort, 0};
  const std::optional<AacWindow> kStart = AacWindow{LongStart, 1};
  const std::optional<AacWindow> kSine = AacWindow{OnlyLong, 0};
  // Each case overrides windows by packet number; every packet not named is long with shape 1.
  struct Case {
    const char* name;
    std::map<int64_t, std::optional<AacWindow>> earlier, later;
    int64_t join;
  } cases[] = {
      {"all long", {}, {}, 21},
      {"short windows before the start in both",
       {{19, kShort}, {20, kShort}},
       {{19, kShort}, {20, kShort}},
       22},
      {"the later chunk starts a transient", {}, {{21, kStart}}, 23},
      {"the earlier chunk's frame after the splice differs", {{21, kStart}}, {}, 23},
      {"another window shape", {}, {{21, kSine}, {22, kSine}}, 24},
      {"a frame that did not parse", {{22, std::nullopt}}, {}, 21},
      {"agreement at the last splice in reach",
       {},
       {{20, kShort}, {21, kShort}, {22, kShort}, {23, kShort}, {24, kShort}},
       26},
      {"none in reach: the chunk's start",
       {},
       {{20, kShort}, {21, kShort}, {22, kShort}, {23, kShort}, {24, kShort}, {25, kShort}},
       21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The later chunk is kept from packet 20, which is FirstKept(1). In the transient case, the
    // later chunk's start window at 21 lies on one side of both 21 and 22, so the splice lands at
    // 23. With 20 to 25 short, 26 fails on 25 and the search falls back to 21.
    EXPECT_EQ(FindJoin(plan, Chunk(0, 0, 28, c.earlier), Chunk(1, 20, 45, c.later)), c.join);
  }
}

}  // namespace
}  // namespace kd::kdffmpeg
