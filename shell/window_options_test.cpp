/*
 * Tests the option layer: dp-to-pixel rounding, the order in which options override, the split of
 * action bits into mode options, and the mode and orientation text forms. The table-driven tests
 * loop over cases under SCOPED_TRACE, so a failure names its input. The split test applies the
 * produced mode options to a Config that starts maximized, so a case with no mode bits shows up as
 * the mode staying maximized.
 */
#include "shell/window_options.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

TEST(WindowOptionsTest, DpBecomePixelsRoundedHalfAwayFromZero) {
  struct Case {
    float pxPerDp, dp;
    int want;
  } cases[] = {
      {1.25f, 760, 950}, {1.25f, 520, 650}, {0, 760, 760},
      {1, 0.5f, 1},      {1, -0.5f, -1},    {1.5f, 1, 2},
  };
  // The cases cover the 1.25 scale, a zero scale read as 1, and halves rounded away from zero in
  // both signs.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pxPerDp << " x " << c.dp);
    EXPECT_EQ(dpToPixels(c.pxPerDp, c.dp), c.want);
  }
}

TEST(WindowOptionsTest, LaterOptionsOverrideEarlierOnes) {
  Config cfg;
  cfg.Mode = WindowMode::Maximized;
  // Both metric values are 1.25, so 760 by 520 dp become 950 by 650 pixels, whichever field holds
  // the pixels per dp.
  applyOptions(cfg, {1.25f, 1.25f},
               {Size(800, 600), Title("a"), Decorated(true), Size(760, 520), MinSize(760, 520),
                MaxSize(760, 520), Title("KADMIRA Video Converter"), Decorated(false)});
  EXPECT_EQ(cfg.Size, (ui::ImagePoint{950, 650}));
  EXPECT_EQ(cfg.MinSize, (ui::ImagePoint{950, 650}));
  EXPECT_EQ(cfg.MaxSize, (ui::ImagePoint{950, 650}));
  EXPECT_EQ(cfg.Mode, WindowMode::Windowed);  // Size sets the windowed mode
  EXPECT_EQ(cfg.Title, "KADMIRA Video Converter");
  EXPECT_FALSE(cfg.Decorated);
}

TEST(WindowOptionsTest, SplitActionsTurnsModeBitsIntoOptions) {
  struct Case {
    WindowAction actions;
    size_t modeOptions;
    WindowMode finalMode;
    WindowAction rest;
  } cases[] = {
      {MinimizeAction, 1, WindowMode::Minimized, 0},
      {MinimizeAction | CloseAction, 1, WindowMode::Minimized, CloseAction},
      {MinimizeAction | FullscreenAction, 2, WindowMode::Fullscreen, 0},
      {MaximizeAction | UnmaximizeAction, 2, WindowMode::Windowed, 0},
      {CloseAction | MoveAction | RaiseAction, 0, WindowMode::Maximized, 208},
      {0xFFFFFFFFu, 4, WindowMode::Fullscreen, 0xFFFFFFF0u},
  };
  // The last case sets every bit: four mode options, everything above the low four bits in rest,
  // and Fullscreen wins as the highest mode bit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    SplitActions split = splitActions(c.actions);
    EXPECT_EQ(split.modeOptions.size(), c.modeOptions);
    EXPECT_EQ(split.rest, c.rest);
    Config cfg;
    cfg.Mode = WindowMode::Maximized;
    // An empty Metric is enough, since mode options ignore it.
    applyOptions(cfg, {}, split.modeOptions);
    EXPECT_EQ(cfg.Mode, c.finalMode);
  }
}

TEST(WindowOptionsTest, TextForms) {
  EXPECT_EQ(String(WindowMode::Windowed), "windowed");
  EXPECT_EQ(String(WindowMode::Fullscreen), "fullscreen");
  EXPECT_EQ(String(WindowMode::Minimized), "minimized");
  EXPECT_EQ(String(WindowMode::Maximized), "maximized");
  // Out-of-range casts check the empty-string fallback of both String overloads.
  EXPECT_EQ(String(static_cast<WindowMode>(4)), "");
  EXPECT_EQ(String(Orientation::Any), "any");
  EXPECT_EQ(String(Orientation::Landscape), "landscape");
  EXPECT_EQ(String(Orientation::Portrait), "portrait");
  EXPECT_EQ(String(static_cast<Orientation>(3)), "");
}

}  // namespace
}  // namespace kd::shell
