// fake_platform_test.h - a driver with a real window thread and a scriptable
// GPU, for the shell's tests.
//
// The fake's window thread runs a message loop over a queue of functions, as
// the Win32 driver runs one over window messages: posted wake-ups, closes and
// injected events all travel through it, and while animating it draws a
// frame whenever the queue is empty.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "shell/event_loop.h"
#include "shell/window.h"

namespace kd::shell::testing {

/// Failures queued for GPU operations; each call pops its next entry (none
/// left: success). Counters tell what was made and done. Thread-safe.
class FakeGPU {
 public:
  enum class Op { NewContext, Refresh, Lock, NewRenderer, RenderTarget, Render, Present };
  struct Stats {
    int contextsMade = 0, contextsReleased = 0;
    int renderersMade = 0, renderersReleased = 0;
    int frames = 0, presents = 0, refreshes = 0;
    int locks = 0, unlocks = 0;  // successful locks; every one must be undone
    int lastPaints = -1;         // paint operations in the last rendered list
    ui::Color lastClear;
    int forgets = 0;
    // Each frame leaves the target as it was, unless the renderer was told
    // to forget the target's content since its last frame.
    bool sameFrames = false;
  };

  void Fail(Op op, base::Error err);
  /// The next n render targets are empty Direct3D 11 ones, as after a resize
  /// while the window was occluded.
  void OccludeTargets(int n);
  bool TakeOccluded();
  /// The next scripted failure of op, or success.
  base::Error Next(Op op);
  Stats stats();
  template <typename F>
  void Update(F f) {
    std::lock_guard lock(mu);
    f(s);
  }

 private:
  std::mutex mu;
  Stats s;
  std::deque<std::pair<Op, base::Error>> failures;
  int occluded = 0;
};

class FakeDriver final : public driver {
 public:
  FakeDriver(FakeGPU& gpu, base::Error createError = {});
  ~FakeDriver() override;

  /// The window factory: starts the window thread and waits for creation.
  void Create(callbacks& cb, std::vector<Option> options);

  /// Runs f on the window thread as a posted message.
  void Post(std::function<void()> f);
  /// Records each event in the Window, then delivers once: events given in
  /// one call are coalesced together.
  void PostBatch(std::vector<kd::shell::Event> events);
  /// Waits until the window thread has ended.
  void Join();
  /// Ends the message loop after the messages posted so far.
  void EndLoop();
  std::thread::id threadID() const { return thread.get_id(); }
  /// The platform draws no frame: reported configurations say not decorated.
  bool noSystemFrame = false;

  int wakeupsPosted() const { return wakeups.load(); }
  std::vector<bool> animatingCalls();
  std::vector<WindowAction> performCalls();
  std::vector<Config> configured();
  callbacks* cb = nullptr;

  // driver
  void Configure(std::vector<Option> options) override;
  void EditorStateChanged(const editorState&, const editorState&) override {}
  WindowEvent Event() override { return loop->Event(); }
  void Frame(ui::OpList& list) override { loop->Frame(list); }
  void Invalidate() override { (void)loop->Invalidate(); }
  base::Result<std::unique_ptr<context>> NewContext() override;
  void Perform(WindowAction actions) override;
  void ProcessEvent(const kd::shell::Event& event) override;
  void ReadClipboard() override {}
  void Run(std::function<void()> f) override { loop->Run(std::move(f)); }
  void SetAnimating(bool animating) override;
  void SetCursor(ui::Cursor) override {}
  void SetInputHint(uint8_t) override {}
  void ShowTextInput(bool) override {}
  void WriteClipboard(std::string, std::string) override {}

 private:
  void draw(bool sync);
  void runLoop();

  FakeGPU& gpu;
  base::Error createError;
  std::optional<eventLoop> loop;
  base::Channel<std::function<void()>> messages{4096};
  std::atomic<int> wakeups{0};
  Config config;
  bool animating = false;  // window thread
  bool quit = false;       // window thread
  std::mutex recordMu;
  std::vector<bool> animatingLog;
  std::vector<WindowAction> performLog;
  std::vector<Config> configureLog;
  std::thread thread;
};

/// A platform whose windows are FakeDrivers sharing one FakeGPU; keeps every
/// driver it made so tests can reach them.
class FakePlatform {
 public:
  platform Make();
  FakeDriver& last() { return *drivers.back(); }
  FakeGPU gpu;
  base::Error nextCreateError;  // the next window's creation fails with it
  bool noSystemFrame = false;
  std::vector<std::unique_ptr<FakeDriver>> drivers;
};

/// Answers every FrameEvent with an empty list and returns the first event
/// that is not a FrameEvent.
WindowEvent SkipFrames(Window& w);

/// Closes the window, reads events until its DestroyEvent and waits for every
/// window thread to end, so the Window may be destroyed.
DestroyEvent CloseAndDrain(Window& w, FakePlatform& fake);

}  // namespace kd::shell::testing
