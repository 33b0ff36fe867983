#include <gtest/gtest.h>

#include <optional>

#include "shell/fake_platform_test.h"
#include "shell/window.h"

namespace kd::shell {
namespace {

using testing::CloseAndDrain;
using testing::FakeGPU;
using testing::FakePlatform;
using testing::SkipFrames;

// Opens the window and returns its first frame, unanswered.
FrameEvent FirstFrame(Window& w) {
  for (;;) {
    WindowEvent e = w.Event();
    if (auto* fe = std::get_if<FrameEvent>(&e)) return *fe;
  }
}

// The next event other than the view event that follows the first frame.
WindowEvent NextAfterView(Window& w) {
  for (;;) {
    WindowEvent e = w.Event();
    if (!std::holds_alternative<Win32ViewEvent>(e)) return e;
  }
}

// The window's next frame; none when the window closes first.
std::optional<FrameEvent> NextFrameBeforeClosing(Window& w) {
  for (;;) {
    WindowEvent e = w.Event();
    if (auto* fe = std::get_if<FrameEvent>(&e)) return *fe;
    if (std::holds_alternative<DestroyEvent>(e)) return std::nullopt;
  }
}

// Frame returns before the presentation; a function run on the window thread
// afterwards waits for it.
void Answer(Window& w, FrameEvent& fe) {
  ui::OpList list;
  list.Paint();
  fe.Frame(list);
  w.Run([] {});
}

// Asks for a frame and answers it; fails when the window closes instead.
void AnswerNextFrame(Window& w) {
  w.Invalidate();
  for (;;) {
    WindowEvent e = w.Event();
    if (auto* next = std::get_if<FrameEvent>(&e)) {
      Answer(w, *next);
      return;
    }
    ASSERT_FALSE(std::holds_alternative<DestroyEvent>(e)) << "the window closed";
  }
}

TEST(WindowFrameTest, DeviceLostWhileRenderingDrawsAgainOnNewObjects) {
  struct Case {
    const char* name;
    FakeGPU::Op op;
    base::Error err;
  } cases[] = {
      {"render", FakeGPU::Op::Render, ErrDeviceLost()},
      {"render, wrapped", FakeGPU::Op::Render, WrapError("Frame", ErrDeviceLost())},
      {"refresh", FakeGPU::Op::Refresh, ErrDeviceLost()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.gpu.Fail(c.op, c.err);
    Window w(fake.Make());
    FrameEvent fe = FirstFrame(w);
    Answer(w, fe);
    auto stats = fake.gpu.stats();
    EXPECT_EQ(stats.frames, 1);
    EXPECT_EQ(stats.lastPaints, 1);
    EXPECT_EQ(stats.contextsMade, 2);
    EXPECT_EQ(stats.contextsReleased, 1);
    EXPECT_FALSE(CloseAndDrain(w, fake).Err);  // the window stayed open until closed
    EXPECT_EQ(fake.gpu.stats().contextsReleased, 2);
    EXPECT_EQ(fake.gpu.stats().unlocks, fake.gpu.stats().locks);
  }
}

TEST(WindowFrameTest, AnOccludedResizeSkipsTheFrameAndResizesAgainNextTime) {
  FakePlatform fake;
  fake.gpu.OccludeTargets(1);
  Window w(fake.Make());
  FrameEvent fe = FirstFrame(w);
  Answer(w, fe);
  auto stats = fake.gpu.stats();
  EXPECT_EQ(stats.frames, 0);
  EXPECT_EQ(stats.presents, 0);
  EXPECT_EQ(stats.refreshes, 1);
  // The next frame, though not a resize, refreshes and draws.
  ASSERT_NO_FATAL_FAILURE(AnswerNextFrame(w));
  stats = fake.gpu.stats();
  EXPECT_EQ(stats.refreshes, 2);
  EXPECT_EQ(stats.frames, 1);
  EXPECT_EQ(stats.presents, 1);
  EXPECT_EQ(stats.unlocks, stats.locks);
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);
}

// A frame that changes no pixel of what the window shows is not presented;
// a frame after a refresh (new buffers, a repaint) always is.
TEST(WindowFrameTest, AnUnchangedFrameIsNotPresented) {
  FakePlatform fake;
  fake.gpu.Update([](FakeGPU::Stats& s) { s.sameFrames = true; });
  Window w(fake.Make());
  FrameEvent fe = FirstFrame(w);
  Answer(w, fe);
  auto stats = fake.gpu.stats();
  EXPECT_EQ(stats.frames, 1);
  EXPECT_EQ(stats.presents, 1);
  EXPECT_GE(stats.forgets, 1);  // the first frame is a sync frame
  for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(AnswerNextFrame(w));
  stats = fake.gpu.stats();
  EXPECT_EQ(stats.frames, 3);
  EXPECT_EQ(stats.presents, 1);
  EXPECT_EQ(stats.unlocks, stats.locks);
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);
}

TEST(WindowFrameTest, OtherGpuFailuresCloseTheWindowWithTheirError) {
  struct Case {
    FakeGPU::Op op;
    base::Error err;
  } cases[] = {
      {FakeGPU::Op::NewContext, base::Error::Fail("NewContext: no available GPU drivers")},
      {FakeGPU::Op::Refresh, base::Error::Fail("ResizeBuffers: 0x887a0001")},
      {FakeGPU::Op::Lock, base::Error::Fail("eglMakeCurrent error 0x3000")},
      {FakeGPU::Op::NewRenderer, base::Error::Fail("no shader")},
      {FakeGPU::Op::RenderTarget, base::Error::Fail("no target")},
      {FakeGPU::Op::Render, base::Error::Fail("upload failed")},
      {FakeGPU::Op::Present, base::Error::Fail("eglSwapBuffers failed (3003)")},
      // A device loss is the error's kind: its text alone is any failure.
      {FakeGPU::Op::Refresh, base::Error::Fail("GPU device lost")},
      {FakeGPU::Op::Render, base::Error::Fail("GPU device lost")},
      {FakeGPU::Op::Present, base::Error::Fail("GPU device lost")},
      // Only drawing and presenting start over on new objects.
      {FakeGPU::Op::Lock, ErrDeviceLost()},
      {FakeGPU::Op::NewRenderer, ErrDeviceLost()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err.text() + ", op " + std::to_string(int(c.op)) +
                 (c.err.kind() == base::ErrorKind::DeviceLost ? ", device lost" : ""));
    FakePlatform fake;
    fake.gpu.Fail(c.op, c.err);
    Window w(fake.Make());
    FrameEvent fe = FirstFrame(w);
    Answer(w, fe);  // returns although drawing failed
    DestroyEvent d;
    for (;;) {
      WindowEvent e = SkipFrames(w);
      if (auto* de = std::get_if<DestroyEvent>(&e)) {
        d = *de;
        break;
      }
    }
    fake.last().Join();
    EXPECT_EQ(d.Err, c.err);
    // A window made again on the same Window does not inherit the failure.
    EXPECT_FALSE(CloseAndDrain(w, fake).Err);
    auto stats = fake.gpu.stats();
    EXPECT_EQ(stats.contextsMade, stats.contextsReleased);
    EXPECT_EQ(stats.renderersMade, stats.renderersReleased);
    EXPECT_EQ(stats.unlocks, stats.locks);
  }
}

TEST(WindowFrameTest, DeviceLostAtPresentRedrawsOnNewObjectsAndGivesUpWhenItPersists) {
  FakePlatform fake;
  fake.gpu.Fail(FakeGPU::Op::Present, ErrDeviceLost());
  Window w(fake.Make());
  FrameEvent fe = FirstFrame(w);
  Answer(w, fe);
  // A frame is asked for at once, in the same window, and drawn on a new context.
  std::optional<FrameEvent> again = NextFrameBeforeClosing(w);
  ASSERT_TRUE(again) << "the window closed";
  Answer(w, *again);
  auto stats = fake.gpu.stats();
  EXPECT_EQ(stats.contextsMade, 2);
  EXPECT_EQ(stats.presents, 1);
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);

  FakePlatform persistent;
  for (int i = 0; i < 3; ++i) persistent.gpu.Fail(FakeGPU::Op::Present, ErrDeviceLost());
  Window w2(persistent.Make());
  for (;;) {
    WindowEvent e = SkipFrames(w2);
    if (auto* d = std::get_if<DestroyEvent>(&e)) {
      EXPECT_EQ(d->Err.text(), "GPU device lost");
      EXPECT_EQ(d->Err.kind(), base::ErrorKind::DeviceLost);
      break;
    }
  }
  persistent.last().Join();
  EXPECT_EQ(persistent.gpu.stats().contextsMade, 3);  // one for each loss
  EXPECT_EQ(persistent.gpu.stats().unlocks, persistent.gpu.stats().locks);
}

TEST(WindowFrameTest, CustomRendererMakesNoGpuObjectsButFramesReturn) {
  FakePlatform fake;
  Window w(fake.Make());
  w.Option({[](Metric, Config& cfg) { cfg.CustomRenderer = true; }});
  FrameEvent fe = FirstFrame(w);
  Answer(w, fe);
  EXPECT_FALSE(CloseAndDrain(w, fake).Err);
  auto stats = fake.gpu.stats();
  EXPECT_EQ(stats.contextsMade, 0);
  EXPECT_EQ(stats.renderersMade, 0);
  EXPECT_EQ(stats.frames, 0);
}

TEST(WindowFrameTest, InvalidViewReleasesTheRendererAndIsStillDelivered) {
  FakePlatform fake;
  Window w(fake.Make());
  FrameEvent fe = FirstFrame(w);
  Answer(w, fe);
  fake.last().PostBatch({Win32ViewEvent{0}});
  for (;;) {
    WindowEvent e = SkipFrames(w);
    if (auto* v = std::get_if<Win32ViewEvent>(&e); v && !v->Valid()) break;
  }
  auto stats = fake.gpu.stats();
  EXPECT_EQ(stats.renderersReleased, 1);
  EXPECT_EQ(stats.contextsReleased, 0);  // the context stays
  (void)CloseAndDrain(w, fake);
}

TEST(WindowFrameTest, AFrameWantedLaterIsServedByTheTimerNotByAnimation) {
  FakePlatform fake;
  Window w(fake.Make());
  FrameEvent fe = FirstFrame(w);
  auto start = std::chrono::steady_clock::now();
  ui::OpList list;
  list.AddInvalidate(start + std::chrono::milliseconds(200));
  fe.Frame(list);
  // The client waits for the timer's wake-up, not for animated frames.
  WindowEvent e = NextAfterView(w);
  EXPECT_TRUE(std::holds_alternative<wakeupEvent>(e));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  auto animating = fake.last().animatingCalls();
  ASSERT_FALSE(animating.empty());
  EXPECT_TRUE(animating.back());  // only the wake-up itself asks for frames now
  EXPECT_EQ(std::count(animating.begin(), animating.end(), true), 1);
  (void)CloseAndDrain(w, fake);
}

TEST(WindowFrameTest, AFrameWantedNowAnimatesUntilNoOneAsks) {
  FakePlatform fake;
  Window w(fake.Make());
  FrameEvent fe = FirstFrame(w);
  ui::OpList list;
  list.AddInvalidate();
  fe.Frame(list);
  WindowEvent e = NextAfterView(w);
  ASSERT_TRUE(std::holds_alternative<FrameEvent>(e));
  FrameEvent next = std::get<FrameEvent>(e);
  ui::OpList quiet;
  next.Frame(quiet);
  w.Run([] {});
  EXPECT_EQ(fake.last().animatingCalls(), (std::vector<bool>{true, false}));
  (void)CloseAndDrain(w, fake);
}

}  // namespace
}  // namespace kd::shell
