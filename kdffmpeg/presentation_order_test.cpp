// presentation_order_test.cpp - frame times from order counts, as streams
// with and without reordered pictures give them.
#include "kdffmpeg/presentation_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace kd::kdffmpeg {
namespace {

struct Picture {
  int count;  // order count
  bool resets = false;
};

struct Times {
  int64_t pts;
  int64_t dts;
  friend bool operator==(const Times&, const Times&) = default;
};

void PrintTo(const Times& t, std::ostream* out) { *out << "{" << t.pts << ", " << t.dts << "}"; }

std::vector<Times> Order(int depth, const std::vector<Picture>& pictures) {
  std::vector<Times> times;
  PresentationOrder order(depth, [&times](PacketPtr packet) {
    times.push_back({packet->pts, packet->dts});
    return true;
  });
  for (const Picture& p : pictures) {
    PacketPtr packet = NewPacket();
    packet->pts = p.count;
    EXPECT_TRUE(order.Push(std::move(packet), p.resets));
  }
  EXPECT_TRUE(order.Finish());
  return times;
}

TEST(PresentationOrderTest, PicturesAreShownInTheOrderOfTheirCounts) {
  const struct {
    const char* name;
    int depth;
    std::vector<Picture> pictures;  // in decode order
    std::vector<Times> expected;    // pts: place in display order plus the depth
  } cases[] = {
      {"no reordering", 0, {{0, true}, {2}, {4}, {6}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      // Counts that jump (x264 counts in twos, others skip) still give one
      // frame after another.
      {"I P B B, counts in twos",
       1,
       {{0, true}, {6}, {2}, {4}, {12}, {8}, {10}},
       {{1, 0}, {4, 1}, {2, 2}, {3, 3}, {7, 4}, {5, 5}, {6, 6}}},
      {"a pyramid", 2, {{0, true}, {8}, {4}, {2}, {6}}, {{2, 0}, {6, 1}, {4, 2}, {3, 3}, {5, 4}}},
      // An IDR starts the counts again; what came before is shown first.
      {"counts start again",
       1,
       {{0, true}, {4}, {2}, {0, true}, {4}, {2}},
       {{1, 0}, {3, 1}, {2, 2}, {4, 3}, {6, 4}, {5, 5}}},
      // Pictures an H.265 IDR shows before itself (negative counts).
      {"leading pictures of an IDR",
       2,
       {{0, true}, {1}, {2, true}, {-2}, {-1}},
       {{2, 0}, {3, 1}, {6, 2}, {4, 3}, {5, 4}}},
      // More B-frames in a row than the depth, which bounds only how long
      // a picture waits: each is still shown in turn.
      {"ten B-frames in a row",
       1,
       {{0, true}, {22}, {2}, {4}, {6}, {8}, {10}, {12}, {14}, {16}, {18}, {20}},
       {{1, 0},
        {12, 1},
        {2, 2},
        {3, 3},
        {4, 4},
        {5, 5},
        {6, 6},
        {7, 7},
        {8, 8},
        {9, 9},
        {10, 10},
        {11, 11}}},
      // Deeper than declared: never shown before decoded.
      {"deeper than the depth", 1, {{0, true}, {6}, {4}, {2}}, {{1, 0}, {4, 1}, {3, 2}, {3, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Order(c.depth, c.pictures), c.expected);
  }
}

TEST(PresentationOrderTest, AStopFromTheSinkIsPassedOn) {
  int taken = 0;
  PresentationOrder order(2, [&taken](PacketPtr) { return ++taken < 2; });
  bool goOn = true;
  for (int i = 0; goOn && i < 40; ++i) {
    PacketPtr packet = NewPacket();
    packet->pts = 2 * i;
    goOn = order.Push(std::move(packet), i == 0);
  }
  EXPECT_FALSE(goOn);
  EXPECT_EQ(taken, 2);
  // The pictures held are dropped with it.
}

}  // namespace
}  // namespace kd::kdffmpeg
