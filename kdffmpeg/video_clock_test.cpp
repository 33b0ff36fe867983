// video_clock_test.cpp - frame times from a program stream's own clock or
// from the frame rate given.
#include "kdffmpeg/video_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace kd::kdffmpeg {
namespace {

constexpr int64_t kNone = AV_NOPTS_VALUE;
constexpr AVRational k90kHz = {1, 90000};

struct Times {
  int64_t pts;
  int64_t dts;
  int64_t duration;
  friend bool operator==(const Times&, const Times&) = default;
};

void PrintTo(const Times& t, std::ostream* out) {
  *out << "{" << t.pts << ", " << t.dts << ", " << t.duration << "}";
}

// Stamps frames given as (pts, dts) in decode order; the MP4 starts at frame
// `start`. Gives the frames from `start` on, and the span before it.
std::vector<Times> Stamp(VideoClock clock, const std::vector<std::pair<int64_t, int64_t>>& frames,
                         size_t start = 0, double* lead = nullptr) {
  std::vector<Times> times;
  for (size_t i = 0; i < frames.size(); ++i) {
    AVPacket packet{};
    packet.pts = frames[i].first;
    packet.dts = frames[i].second;
    clock.Stamp(&packet);
    if (i == start) {
      const double span = clock.Start(&packet);
      if (lead != nullptr) *lead = span;
    }
    if (i >= start) times.push_back({packet.pts, packet.dts, packet.duration});
  }
  return times;
}

TEST(VideoClockTest, RawStreamsRunAtTheRateGiven) {
  double lead = 0;
  // The stream's times, if any, do not count.
  const auto times = Stamp(VideoClock::ConstantRate({25, 1}),
                           {{kNone, kNone}, {900, 900}, {5, 5}, {kNone, 7}}, 1, &lead);
  EXPECT_EQ(times, (std::vector<Times>{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}));
  EXPECT_DOUBLE_EQ(lead, 1.0 / 25);
  EXPECT_EQ(VideoClock::ConstantRate({30000, 1001}).TimeBase().den, 30000);
  // Times in frames, reordered: each picture is shown as many frames after
  // its decode time as they say, and the first at 0.
  EXPECT_EQ(Stamp(VideoClock::ConstantRate({25, 1}), {{2, 0}, {4, 1}, {3, 2}, {5, 3}}),
            (std::vector<Times>{{0, -2, 1}, {2, -1, 1}, {1, 0, 1}, {3, 1, 1}}));
}

TEST(VideoClockTest, ProgramStreamsKeepTheirOwnTimes) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> frames;  // (pts, dts) as read
    size_t start;
    std::vector<Times> expected;
    double lead;
  };
  const Case cases[] = {
      {"29.97 fps from 0.5 s",
       {{45000, 45000}, {48003, 48003}, {51006, 51006}},
       0,
       {{0, 0, 3600}, {3003, 3003, 3003}, {6006, 6006, 3003}},
       0},
      // Frames without times step at the rate given (25 fps: 3600).
      {"missing times",
       {{1000, kNone}, {kNone, kNone}, {9000, kNone}},
       0,
       {{0, 0, 3600}, {3600, 3600, 3600}, {8000, 8000, 4400}},
       0},
      // Reordered pictures keep their distance from the decode time; the
      // first is shown at 0, decoded before it.
      {"reordered",
       {{3600, 0}, {10800, 3600}, {7200, 7200}},
       0,
       {{0, -3600, 3600}, {7200, 0, 3600}, {3600, 3600, 3600}},
       0},
      // A clock that goes back or leaps over an hour: one frame on, and the
      // spacing of the frames after it kept.
      {"going back",
       {{90000, 90000}, {93600, 93600}, {3600, 3600}, {7200, 7200}},
       0,
       {{0, 0, 3600}, {3600, 3600, 3600}, {7200, 7200, 3600}, {10800, 10800, 3600}},
       0},
      {"leaping",
       {{0, 0}, {3600, 3600}, {3600 + 90000LL * 3601, 3600 + 90000LL * 3601}},
       0,
       {{0, 0, 3600}, {3600, 3600, 3600}, {7200, 7200, 3600}},
       0},
      // Dropped leading pictures: their span, by the stream's own times.
      {"mid-GOP start",
       {{1000, 1000}, {4000, 4000}, {10000, 10000}, {13000, 13000}},
       2,
       {{0, 0, 6000}, {3000, 3000, 3000}},
       9000.0 / 90000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double lead = -1;
    EXPECT_EQ(Stamp(VideoClock::StreamTimes(k90kHz, {25, 1}), c.frames, c.start, &lead),
              c.expected);
    EXPECT_DOUBLE_EQ(lead, c.lead);
  }
}

}  // namespace
}  // namespace kd::kdffmpeg
