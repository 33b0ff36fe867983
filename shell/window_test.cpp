#include "shell/window.h"

#include <gtest/gtest.h>

#include "shell/fake_platform_test.h"

namespace kd::shell {
namespace {

using testing::CloseAndDrain;
using testing::FakePlatform;
using testing::SkipFrames;

// Reads events up to the first one of type T, answering frames on the way.
template <typename T>
T Next(Window& w) {
  for (;;) {
    WindowEvent e = SkipFrames(w);
    if (auto* t = std::get_if<T>(&e)) return *t;
  }
}

TEST(WindowTest, QueuedOptionsOverrideTheDefaults) {
  FakePlatform fake;
  Window w(fake.Make());
  w.Option({Title("KADMIRA Video Converter"), Size(760, 520), MinSize(760, 520), MaxSize(760, 520),
            Decorated(false)});
  ConfigEvent cfg = Next<ConfigEvent>(w);
  EXPECT_EQ(cfg.config.Size, (ui::ImagePoint{760, 520}));
  EXPECT_EQ(cfg.config.MaxSize, (ui::ImagePoint{760, 520}));
  EXPECT_EQ(cfg.config.Title, "KADMIRA Video Converter");
  EXPECT_FALSE(cfg.config.Decorated);
  EXPECT_GT(cfg.config.decoHeight, 0);  // the measured height travels along

  // The undecorated window's frame covers the whole client area.
  WindowEvent e = w.Event();
  ASSERT_TRUE(std::holds_alternative<FrameEvent>(e));
  EXPECT_EQ(std::get<FrameEvent>(e).Size, (ui::ImagePoint{760, 520}));
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);
}

TEST(WindowTest, PerformSplitsModeBitsFromDriverActions) {
  struct Case {
    WindowAction actions;
    std::optional<WindowMode> mode;  // the mode configured, if any
    bool driverPerform;
  } cases[] = {
      {MinimizeAction, WindowMode::Minimized, false},
      {MinimizeAction | RaiseAction, WindowMode::Minimized, true},
      {MinimizeAction | FullscreenAction, WindowMode::Fullscreen, false},
      {RaiseAction | CenterAction, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    FakePlatform fake;
    Window w(fake.Make());
    (void)Next<Win32ViewEvent>(w);
    size_t configures = fake.last().configured().size();
    w.Perform(c.actions);
    auto configured = fake.last().configured();
    if (c.mode) {
      ASSERT_EQ(configured.size(), configures + 1);
      EXPECT_EQ(configured.back().Mode, *c.mode);
    } else {
      EXPECT_EQ(configured.size(), configures);
    }
    auto performed = fake.last().performCalls();
    if (c.driverPerform) {
      ASSERT_EQ(performed.size(), 1u);
      EXPECT_EQ(performed[0], c.actions);  // the whole set, mode bits included
    } else {
      EXPECT_TRUE(performed.empty());
    }
    (void)CloseAndDrain(w, fake);
  }
}

TEST(WindowTest, EmptyOptionListDoesNothing) {
  FakePlatform fake;
  Window w(fake.Make());
  (void)Next<Win32ViewEvent>(w);
  size_t configures = fake.last().configured().size();
  w.Option({});
  EXPECT_EQ(fake.last().configured().size(), configures);
  (void)CloseAndDrain(w, fake);
}

TEST(WindowTest, CloseQueuedBeforeCreationIsPerformedAfterIt) {
  FakePlatform fake;
  Window w(fake.Make());
  w.Invalidate();  // before creation: nothing to wake
  w.Perform(CloseAction);
  DestroyEvent d = Next<DestroyEvent>(w);
  EXPECT_FALSE(d.Err);
  fake.last().Join();
  EXPECT_EQ(fake.last().performCalls(), (std::vector<WindowAction>{CloseAction}));
  int posts = fake.last().wakeupsPosted();
  w.Invalidate();  // after destruction: nothing to wake either
  EXPECT_EQ(fake.last().wakeupsPosted(), posts);
}

TEST(WindowTest, FailedCreationDeliversItsErrorOnceThenANewWindowWorks) {
  FakePlatform fake;
  fake.nextCreateError = base::Error::Fail("CreateWindowEx failed: no desktop");
  Window w(fake.Make());
  WindowEvent e = w.Event();
  ASSERT_TRUE(std::holds_alternative<DestroyEvent>(e));
  EXPECT_EQ(std::get<DestroyEvent>(e).Err.text(), "CreateWindowEx failed: no desktop");
  fake.last().Join();

  // The next Event makes a new native window on the same Window.
  w.Option({Title("again")});
  ConfigEvent cfg = Next<ConfigEvent>(w);
  EXPECT_EQ(cfg.config.Title, "again");
  EXPECT_EQ(fake.drivers.size(), 2u);
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);
}

TEST(WindowTest, RunExecutesOnTheWindowThreadAndWaits) {
  FakePlatform fake;
  Window w(fake.Make());
  (void)Next<Win32ViewEvent>(w);  // the window thread now waits in this delivery
  std::thread::id ranOn;
  w.Run([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, fake.last().threadID());

  // Without a native window, Run runs at once on the caller.
  (void)CloseAndDrain(w, fake);
  w.Run([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

#if GTEST_HAS_DEATH_TEST
TEST(WindowDeathTest, BrokenInvariantsStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Window w(platform{[](callbacks&, std::vector<Option>) {}, nullptr});
        (void)w.Event();
      },
      "window initialization failed without a DestroyEvent");
  EXPECT_DEATH(
      {
        Window w(
            platform{[](callbacks& cb, std::vector<Option>) { cb.SetDriver(nullptr); }, nullptr});
        (void)w.Event();
      },
      "nil driver");
  EXPECT_DEATH(
      {
        Window w(platform{[](callbacks& cb, std::vector<Option>) {
                            cb.ProcessEvent(frameEvent{FrameEvent{}, false});
                          },
                          nullptr});
        (void)w.Event();
      },
      "internal error: zero-sized Draw");
}
#endif

}  // namespace
}  // namespace kd::shell
