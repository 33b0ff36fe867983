#include "shell/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "shell/fake_platform_test.h"

namespace kd::shell {
namespace {

// A latch over a mutex: the standard one waits on an atomic, which this
// toolchain's Windows runtime can leave unwoken.
class Latch {
 public:
  explicit Latch(int count) : count_(count) {}
  void count_down() {
    std::lock_guard lock(mu_);
    if (--count_ == 0) cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return count_ <= 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int count_;
};

using testing::CloseAndDrain;
using testing::FakePlatform;
using testing::SkipFrames;

frameEvent aFrame() {
  FrameEvent fe;
  fe.metric = {1, 1};
  fe.Size = {800, 600};
  return frameEvent{fe, false};
}

// Creates the window and reads its first events; on return the window thread
// has delivered the view event and waits for the client.
void Open(Window& w) {
  for (;;) {
    WindowEvent e = SkipFrames(w);
    if (std::holds_alternative<Win32ViewEvent>(e)) return;
  }
}

std::vector<std::string> Files(const WindowEvent& e) {
  if (auto* d = std::get_if<DndEvent>(&e)) return d->Files;
  return {"<not a drop>"};
}

TEST(EventLoopTest, DropsComeOldestFirstBeforeConfigAndFrameAndAllBeforeDestroy) {
  FakePlatform fake;
  Window w(fake.Make());
  Open(w);
  auto& driver = fake.last();
  Config changed;
  changed.Size = {800, 600};
  changed.Title = "later";
  driver.PostBatch({ConfigEvent{Config{}}, aFrame(), DndEvent{{"a"}}, DndEvent{{"b", "c"}},
                    ConfigEvent{changed}, aFrame(), DndEvent{{"d"}}});
  EXPECT_EQ(Files(w.Event()), std::vector<std::string>{"a"});
  EXPECT_EQ(Files(w.Event()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Files(w.Event()), std::vector<std::string>{"d"});
  WindowEvent cfg = w.Event();
  ASSERT_TRUE(std::holds_alternative<ConfigEvent>(cfg));
  EXPECT_EQ(std::get<ConfigEvent>(cfg).config.Title, "later");  // two changes, one event
  WindowEvent frame = w.Event();
  ASSERT_TRUE(std::holds_alternative<FrameEvent>(frame));
  ui::OpList empty;
  std::get<FrameEvent>(frame).Frame(empty);

  // Drops pending at destruction all come first; nothing follows the destroy.
  driver.PostBatch({DndEvent{{"e"}}, aFrame(), DndEvent{{"f"}}, DestroyEvent{}});
  driver.EndLoop();
  EXPECT_EQ(Files(w.Event()), std::vector<std::string>{"e"});
  EXPECT_EQ(Files(w.Event()), std::vector<std::string>{"f"});
  EXPECT_TRUE(std::holds_alternative<DestroyEvent>(w.Event()));
  driver.Join();
}

TEST(EventLoopTest, AnyDeliveredEventCountsAsTheWakeup) {
  FakePlatform fake;
  Window w(fake.Make());
  Open(w);
  auto& driver = fake.last();
  driver.PostBatch({wakeupEvent{}, DndEvent{{"a"}}});
  driver.PostBatch({DndEvent{{"b"}}});
  EXPECT_EQ(Files(w.Event()), std::vector<std::string>{"a"});
  EXPECT_EQ(Files(w.Event()), std::vector<std::string>{"b"});  // no wake-up between
  (void)CloseAndDrain(w, fake);
}

TEST(EventLoopTest, UnansweredFrameIsDrawnEmptyAndTheNextEventFollows) {
  FakePlatform fake;
  Window w(fake.Make());
  Open(w);
  auto& driver = fake.last();

  driver.PostBatch({aFrame()});
  WindowEvent first = w.Event();
  ASSERT_TRUE(std::holds_alternative<FrameEvent>(first));
  ui::OpList painted;
  painted.SetColor({1, 2, 3, 255});
  painted.Paint();
  std::get<FrameEvent>(first).Frame(painted);
  EXPECT_EQ(fake.gpu.stats().lastPaints, 1);

  driver.PostBatch({aFrame()});
  WindowEvent second = w.Event();
  ASSERT_TRUE(std::holds_alternative<FrameEvent>(second));
  // Not answered: asking for the next event completes the frame empty.
  driver.PostBatch({DndEvent{{"x"}}});
  EXPECT_EQ(Files(w.Event()), std::vector<std::string>{"x"});
  auto stats = fake.gpu.stats();
  EXPECT_EQ(stats.lastPaints, 0);
  EXPECT_EQ(stats.lastClear, (ui::Color{255, 255, 255, 255}));
  (void)CloseAndDrain(w, fake);
}

TEST(EventLoopTest, ManyInvalidationsFromSeveralThreadsWakeTheWindowThreadOnce) {
  FakePlatform fake;
  Window w(fake.Make());
  Open(w);
  auto& driver = fake.last();
  int postsBefore = driver.wakeupsPosted();

  // The posted message runs once the client has gone back to waiting and the
  // window thread has run out of events; it holds the window thread busy (so
  // nothing is taken directly) until every invalidation was made.
  Latch idle(1), invalidated(4);
  driver.Post([&] {
    idle.count_down();
    invalidated.wait();
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      idle.wait();
      for (int i = 0; i < 100; ++i) w.Invalidate();
      invalidated.count_down();
    });
  }
  WindowEvent e = w.Event();
  for (auto& t : threads) t.join();
  EXPECT_TRUE(std::holds_alternative<wakeupEvent>(e));
  EXPECT_EQ(driver.wakeupsPosted() - postsBefore, 1);
  (void)CloseAndDrain(w, fake);
}

TEST(EventLoopTest, InvalidationDuringADeliveryNeedsNoPostedWakeup) {
  // The loop alone, over a Window without a native window: this thread is
  // the client, `windowThread` delivers.
  Window w(platform{});
  callbacks cb(w);
  std::atomic<int> posts{0};
  eventLoop loop(cb, [&] { ++posts; });
  std::thread windowThread([&] {
    cb.ProcessEvent(DndEvent{{"x"}});
    loop.FlushEvents();
  });
  EXPECT_EQ(Files(loop.Event()), std::vector<std::string>{"x"});
  // The client now holds the drop and the window thread waits in the
  // delivery, or is about to. Until it waits, a request takes the posted
  // road: it posts at most once, and nothing while a token waits in the slot.
  // The delivery serves that token itself, so a later request may post again.
  for (;;) {
    int before = posts;
    bool direct = loop.Invalidate();
    if (direct) {
      EXPECT_EQ(posts, before);
      break;
    }
    EXPECT_LE(posts - before, 1);
    std::this_thread::yield();
  }
  EXPECT_TRUE(std::holds_alternative<wakeupEvent>(loop.Event()));

  // Ends the window: the destroy is recorded inside this delivery (the
  // client waits for that), and delivered once the client asks again.
  base::Channel<base::Token> recorded(0);
  loop.Run([&] {
    cb.ProcessEvent(DestroyEvent{});
    recorded.Close();
  });
  (void)recorded.Receive();
  EXPECT_TRUE(std::holds_alternative<DestroyEvent>(loop.Event()));
  windowThread.join();
}

TEST(EventLoopTest, RunIsServedWhileTheWindowThreadWaitsInADelivery) {
  FakePlatform fake;
  Window w(fake.Make());
  Open(w);
  auto& driver = fake.last();
  driver.PostBatch({DndEvent{{"x"}}});
  ASSERT_TRUE(std::holds_alternative<DndEvent>(w.Event()));
  // The client holds the drop; the window thread is inside its delivery.
  int runs = 0;
  for (int i = 0; i < 3; ++i) w.Run([&] { ++runs; });
  EXPECT_EQ(runs, 3);
  // And from another thread, while the client still holds the drop.
  std::thread other([&] { w.Run([&] { ++runs; }); });
  other.join();
  EXPECT_EQ(runs, 4);
  (void)CloseAndDrain(w, fake);
}

}  // namespace
}  // namespace kd::shell
