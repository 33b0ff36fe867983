/*
 * Tests the fallback title bar that the shell draws, using a fake platform in place of the system.
 * Each case reads events up to the first frame and answers it with an empty list. It then checks
 * whether a bar was drawn and how it shrinks the frame and the reported configuration. A second
 * test clicks the bar's close button and expects the driver to be asked for CloseAction.
 */
#include <gtest/gtest.h>

#include "shell/fake_platform_test.h"
#include "shell/window.h"

namespace kd::shell {
namespace {

using testing::CloseAndDrain;
using testing::FakePlatform;

// The configurations delivered before the first frame, in order, and that frame itself.
struct FirstEvents {
  std::vector<ConfigEvent> configs;
  FrameEvent frame;
};

// Reads the events up to the first frame, answering nothing yet.
FirstEvents UpToFirstFrame(Window& w) {
  FirstEvents out;
  // The loop ends only when a frame arrives, so a window that never produces a frame keeps this
  // helper waiting.
  for (;;) {
    WindowEvent e = w.Event();
    if (auto* c = std::get_if<ConfigEvent>(&e)) out.configs.push_back(*c);
    if (auto* f = std::get_if<FrameEvent>(&e)) {
      out.frame = *f;
      return out;
    }
  }
}

TEST(WindowDecorationsTest, BarDrawnOnlyWhenWantedAndThePlatformDrawsNoFrame) {
  // A bar is expected only in one combination: a decorated window is wanted, the platform draws no
  // frame of its own, and the window is not fullscreen.
  struct Case {
    const char* name;
    bool decorated;
    bool noSystemFrame;
    bool fullscreen;
    bool bar;
  } cases[] = {
      {"undecorated", false, true, false, false},
      {"system frame", true, false, false, false},
      {"full screen", true, true, true, false},
      {"fallback", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.noSystemFrame = c.noSystemFrame;
    Window w(fake.Make());
    w.Option({Size(760, 520), Decorated(c.decorated)});
    if (c.fullscreen) w.Option({ModeOption(WindowMode::Fullscreen)});
    FirstEvents first = UpToFirstFrame(w);
    ASSERT_FALSE(first.configs.empty());
    // The bar's height is converted from dp at one pixel per dp and must be positive, so the size
    // checks below really tell a bar from no bar.
    int barHeight = dpToPixels(1, first.configs.front().config.decoHeight);
    ASSERT_GT(barHeight, 0);
    if (c.bar) {
      // The client's frame loses the bar's height: a 30-pixel bar, for example, leaves 760 by 490.
      EXPECT_EQ(first.frame.Size, (ui::ImagePoint{760, 520 - barHeight}));
      // The bar's frame also records the reduced size as a decorated
      // configuration, which is handed out ahead of the frame itself.
      const Config& reduced = first.configs.back().config;
      EXPECT_EQ(reduced.Size, (ui::ImagePoint{760, 520 - barHeight}));
      EXPECT_TRUE(reduced.Decorated);
      ui::OpList empty;
      // Answering the frame, even with an empty list, lets the window go on to the close below.
      first.frame.Frame(empty);
    } else {
      EXPECT_EQ(first.frame.Size, (ui::ImagePoint{760, 520}));
      EXPECT_EQ(first.configs.back().config.Decorated, c.decorated);
      ui::OpList empty;
      first.frame.Frame(empty);
    }
    (void)CloseAndDrain(w, fake);
  }
}

TEST(WindowDecorationsTest, ClickOnTheBarsCloseButtonClosesTheWindow) {
  FakePlatform fake;
  fake.noSystemFrame = true;
  Window w(fake.Make());
  w.Option({Size(760, 520)});
  FirstEvents first = UpToFirstFrame(w);
  // The window asked for a height of 520, so whatever the first frame lacks of that is the bar's
  // height.
  int bar = 520 - first.frame.Size.Y;
  ui::OpList empty;
  first.frame.Frame(empty);

  // The close button is the bar's rightmost element.
  ui::Point at{760.0f - bar / 2.0f, bar / 2.0f};
  ui::PointerEvent press, release;
  press.Kind = ui::PointerKind::Press;
  press.Buttons = ui::ButtonPrimary;
  press.Position = at;
  release.Kind = ui::PointerKind::Release;
  release.Position = at;
  // A press and a release at the same point, posted together in one batch, make a click.
  fake.last().PostBatch({ui::Event{press}, ui::Event{release}});
  for (;;) {
    // Frames are skipped until the window is destroyed, which the click should cause.
    WindowEvent e = testing::SkipFrames(w);
    if (std::holds_alternative<DestroyEvent>(e)) break;
  }
  // The window's thread is joined before its record of Perform calls is read.
  fake.last().Join();
  auto performed = fake.last().performCalls();
  ASSERT_FALSE(performed.empty());
  EXPECT_EQ(performed.front(), CloseAction);
}

}  // namespace
}  // namespace kd::shell
