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

// What the sink was given, and when: the pictures pushed by then, or
// kByFinish for those Finish handed on.
struct Released {
  std::vector<Times> times;
  std::vector<size_t> pushes;
};
constexpr size_t kByFinish = 0;

Released Order(int depth, const std::vector<Picture>& pictures) {
  Released released;
  size_t pushed = 0;
  PresentationOrder order(depth, [&](PacketPtr packet) {
    released.times.push_back({packet->pts, packet->dts});
    released.pushes.push_back(pushed);
    return true;
  });
  for (const Picture& p : pictures) {
    PacketPtr packet = NewPacket();
    packet->pts = p.count;
    ++pushed;
    EXPECT_TRUE(order.Push(std::move(packet), p.resets));
  }
  pushed = kByFinish;
  EXPECT_TRUE(order.Finish());
  return released;
}

// With reordering, a picture goes on during the push of the kReorderWindow-th
// picture after it, the last kReorderWindow at Finish; without, during its
// own push.
std::vector<size_t> PushesThatRelease(int depth, size_t pictures) {
  const size_t held = depth > 0 ? PresentationOrder::kReorderWindow : 0;
  std::vector<size_t> pushes;
  for (size_t i = 0; i < pictures; ++i) {
    pushes.push_back(i + held < pictures ? i + held + 1 : kByFinish);
  }
  return pushes;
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
    const Released released = Order(c.depth, c.pictures);
    EXPECT_EQ(released.times, c.expected);
    EXPECT_EQ(released.pushes, PushesThatRelease(c.depth, c.pictures.size()));
  }
}

// Closed groups of pictures in decode order, counts in twos from each IDR,
// with every picture's place in display order over the whole stream.
class Stream {
 public:
  Stream& Idr() {
    idr_ = next_;
    Add(0, true);
    next_ += 1;
    return *this;
  }
  /// P, then the middle B (a reference), then the B on each side of it.
  Stream& Pyramids(int count) {
    for (int i = 0; i < count; ++i) {
      for (int offset : {3, 1, 0, 2}) Add(offset);
      next_ += 4;
    }
    return *this;
  }
  /// P, then the `bFrames` shown before it.
  Stream& BFramesInARow(int bFrames) {
    Add(bFrames);
    for (int offset = 0; offset < bFrames; ++offset) Add(offset);
    next_ += bFrames + 1;
    return *this;
  }

  std::vector<Picture> pictures;
  std::vector<int64_t> places;

 private:
  void Add(int offset, bool resets = false) {
    const int place = next_ + offset;
    pictures.push_back({2 * (place - idr_), resets});
    places.push_back(place);
  }

  int next_ = 0;  // the first place the next group shows
  int idr_ = 0;   // the place of the last IDR
};

TEST(PresentationOrderTest, ALongStreamGoesOnAsItComes) {
  constexpr int kWindow = static_cast<int>(PresentationOrder::kReorderWindow);
  const struct {
    const char* name;
    int depth;
    Stream stream;
  } cases[] = {
      {"B-pyramids, an IDR mid-run and another", 2,
       Stream().Idr().Pyramids(4).Idr().Pyramids(5).Idr().Pyramids(3)},
      // As many B-frames in a row as the window holds: the P ahead of them
      // is placed only once the last has come.
      {"the window full of B-frames", 1,
       Stream().Idr().BFramesInARow(kWindow).BFramesInARow(kWindow)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Picture>& pictures = c.stream.pictures;
    ASSERT_GT(pictures.size(), 2 * PresentationOrder::kReorderWindow);
    std::vector<Times> expected;
    for (size_t i = 0; i < pictures.size(); ++i) {
      expected.push_back({c.stream.places[i] + c.depth, static_cast<int64_t>(i)});
    }
    const Released released = Order(c.depth, pictures);
    EXPECT_EQ(released.times, expected);
    EXPECT_EQ(released.pushes, PushesThatRelease(c.depth, pictures.size()));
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
