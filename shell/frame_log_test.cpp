#include "shell/frame_log.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

using namespace std::chrono_literals;

TEST(FrameLogLine, SaysWhatWasDrawnAndWhereTheTimeWent) {
  ui::FrameStats drawn;
  drawn.Damage = {{10, 7}, {74, 41}};
  drawn.Raster = 1200us;
  drawn.Upload = 310us;
  drawn.Drawn = {{8, 5}, {78, 45}};
  EXPECT_EQ(frameLogLine({1140, 780}, 1.5f, drawn, 2050us),
            "frame 1140x780 scale 1.5 damage 10,7 64x34 raster 1.20 ms upload 0.31 ms present "
            "2.05 ms drawn 8,5 70x40");
  // No item changed: nothing was drawn.
  ui::FrameStats same;
  same.Changed = false;
  same.Raster = 80us;
  EXPECT_EQ(frameLogLine({760, 520}, 1.0f, same, {}),
            "frame 760x520 scale 1 unchanged raster 0.08 ms");
  // Items changed, yet not a pixel: drawn, but nothing presented.
  same.Drawn = {{0, 0}, {30, 20}};
  same.Raster = 310us;
  EXPECT_EQ(frameLogLine({760, 520}, 1.0f, same, {}),
            "frame 760x520 scale 1 unchanged raster 0.31 ms drawn 0,0 30x20");
}

}  // namespace
}  // namespace kd::shell
