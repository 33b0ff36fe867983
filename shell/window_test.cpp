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

TEST(WindowTest, LiveOptionsCarryTheBarHeightOnlyWhileDecorated) {
  FakePlatform fake;
  Window w(fake.Make());
  ConfigEvent first = Next<ConfigEvent>(w);
  float measured = first.config.decoHeight;
  ASSERT_GT(measured, 0);
  w.Option({Decorated(false)});
  EXPECT_EQ(fake.last().configured().back().decoHeight, 0);
  w.Option({Title("t")});  // still undecorated
  EXPECT_EQ(fake.last().configured().back().decoHeight, 0);
  w.Option({Decorated(true)});
  EXPECT_EQ(fake.last().configured().back().decoHeight, measured);
  (void)CloseAndDrain(w, fake);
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

TEST(WindowTest, WindowLeftWhileOpenClosesItsNativeWindowFirst) {
  // A client that returns early, as a failed assertion does, never takes the
  // DestroyEvent: the Window ends its window thread on the way out instead of
  // leaving it waiting in the hand-off, with a pending frame among the events.
  FakePlatform fake;
  {
    Window w(fake.Make());
    (void)Next<Win32ViewEvent>(w);
    w.Option({Title("left open")});
  }
  fake.last().Join();
  EXPECT_EQ(fake.last().performCalls(), (std::vector<WindowAction>{CloseAction}));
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

TEST(WindowTest, WindowMadeAgainRightAfterTheDestroyIsNotTouchedByTheOldThread) {
  FakePlatform fake;
  Window w(fake.Make());
  (void)Next<Win32ViewEvent>(w);
  w.Perform(CloseAction);
  (void)Next<DestroyEvent>(w);
  // No wait for the old window thread: the new window's thread and this one
  // use the Window at once.
  ConfigEvent cfg = Next<ConfigEvent>(w);
  EXPECT_EQ(cfg.config.Size, (ui::ImagePoint{800, 600}));
  EXPECT_EQ(fake.drivers.size(), 2u);
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);
}

// Answers frames with a list that asks for the next frame at once, until an
// event of type T arrives.
template <typename T>
void AnimateUntil(Window& w) {
  for (;;) {
    WindowEvent e = w.Event();
    if (std::holds_alternative<T>(e)) return;
    if (auto* fe = std::get_if<FrameEvent>(&e)) {
      ui::OpList list;
      list.AddInvalidate();
      fe->Frame(list);
    }
  }
}

TEST(WindowTest, AWindowMadeAgainAfterOneClosedWhileAnimatingAnimatesAgain) {
  FakePlatform fake;
  Window w(fake.Make());
  AnimateUntil<Win32ViewEvent>(w);
  w.Perform(CloseAction);
  AnimateUntil<DestroyEvent>(w);
  fake.last().Join();
  ASSERT_EQ(fake.last().animatingCalls().back(), true);  // closed while animating

  AnimateUntil<Win32ViewEvent>(w);
  w.Run([] {});
  std::vector<bool> calls = fake.last().animatingCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(calls.front());
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);
}

TEST(WindowTest, OnlyASyncFrameRefreshesTheContext) {
  FakePlatform fake;
  Window w(fake.Make());
  auto answer = [&](const WindowEvent& e) {
    auto* fe = std::get_if<FrameEvent>(&e);
    if (fe == nullptr) return false;
    ui::OpList list;
    list.Paint();
    fe->Frame(list);
    w.Run([] {});
    return true;
  };
  for (;;) {
    WindowEvent e = w.Event();
    answer(e);
    if (std::holds_alternative<Win32ViewEvent>(e)) break;
  }
  for (bool sync : {false, true, false}) {
    SCOPED_TRACE(sync);
    const int before = fake.gpu.stats().refreshes;
    FrameEvent fe;
    fe.Now = std::chrono::steady_clock::now();
    fe.metric = {1, 1};
    fe.Size = {800, 600};
    fake.last().PostBatch({frameEvent{fe, sync}});
    while (!answer(w.Event())) {
    }
    EXPECT_EQ(fake.gpu.stats().refreshes, before + (sync ? 1 : 0));
  }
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

TEST(WindowTest, TabMovesTheFocusUnlessModifiedOrReleased) {
  FakePlatform fake;
  Window w(fake.Make());
  int first = 0, second = 0;
  auto draw = [&](FrameEvent& fe) {
    ui::OpList list;
    {
      ui::StackGuard clip = list.PushClipRect({{0, 0}, {10, 10}});
      list.AddInput(&first, ui::InputFocus);
    }
    {
      ui::StackGuard clip = list.PushClipRect({{0, 10}, {10, 20}});
      list.AddInput(&second, ui::InputFocus);
    }
    fe.Frame(list);
  };
  // Draws every frame with the two focusable areas until the focus is where wanted.
  auto focusAfter = [&](ui::KeyEvent key) -> const void* {
    fake.last().PostBatch({ui::Event{key}});
    for (;;) {
      WindowEvent e = w.Event();
      if (auto* fe = std::get_if<FrameEvent>(&e)) {
        const void* focused = fe->Source.Focused(&first)    ? &first
                              : fe->Source.Focused(&second) ? &second
                                                            : nullptr;
        draw(*fe);
        return focused;
      }
    }
  };
  for (;;) {
    WindowEvent e = w.Event();
    if (auto* fe = std::get_if<FrameEvent>(&e)) draw(*fe);
    if (std::holds_alternative<Win32ViewEvent>(e)) break;
  }
  EXPECT_EQ(focusAfter({"Tab", 0, ui::KeyState::Press}), &first);
  EXPECT_EQ(focusAfter({"Tab", 0, ui::KeyState::Press}), &second);
  EXPECT_EQ(focusAfter({"Tab", ui::ModShift, ui::KeyState::Press}), &first);
  EXPECT_EQ(focusAfter({"Tab", ui::ModCtrl, ui::KeyState::Press}), &first);
  EXPECT_EQ(focusAfter({"Tab", 0, ui::KeyState::Release}), &first);
  (void)CloseAndDrain(w, fake);
}

TEST(WindowTest, EditorInsertReplacesTheSelectionAndPlacesTheCaret) {
  FakePlatform fake;
  Window w(fake.Make());
  (void)Next<Win32ViewEvent>(w);
  callbacks& cb = *fake.last().cb;
  editorState after;
  w.Run([&] {
    cb.EditorReplace({0, 0}, "abcd");
    cb.SetEditorSelection({3, 1});
    cb.EditorInsert("\U0001F600");
    after = cb.EditorState();
  });
  EXPECT_EQ(after.EditorState.Snippet.Text, "a\U0001F600d");
  EXPECT_EQ(after.EditorState.Selection.Range, (TextRange{2, 2}));
  EXPECT_EQ(after.compose, (TextRange{-1, -1}));
  (void)CloseAndDrain(w, fake);
}

#if GTEST_HAS_DEATH_TEST
// A driver reporting a mode outside the four, with the shell's own bar on.
void DrawWithAnUnknownMode() {
  FakePlatform fake;
  fake.noSystemFrame = true;
  Window w(fake.Make());
  (void)Next<Win32ViewEvent>(w);
  Config odd;
  odd.Size = {100, 100};
  odd.Mode = static_cast<WindowMode>(7);
  FrameEvent fe;
  fe.Size = {100, 100};
  fake.last().PostBatch({ConfigEvent{odd}, frameEvent{fe, false}});
  for (;;) (void)SkipFrames(w);
}

TEST(WindowDeathTest, BrokenInvariantsStopTheProgram) {
#ifdef _WIN32
  // Under Wine the death test's re-run child now and then hangs; the native
  // build checks these stops.
  GTEST_SKIP() << "death tests run natively";
#endif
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
  EXPECT_DEATH(DrawWithAnUnknownMode(), "unknown WindowMode");
}
#endif

}  // namespace
}  // namespace kd::shell
