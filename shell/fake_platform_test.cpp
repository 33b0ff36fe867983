// fake_platform_test.cpp - the fake driver, GPU context and renderer.
#include "shell/fake_platform_test.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace kd::shell::testing {
namespace {

// Paint operations reachable from a list, through its macro calls.
int countPaints(const ui::OpList& list, size_t begin, size_t end) {
  // Counts the Paint operations in [begin, end). A macro's recorded body is jumped over: i becomes
  // End - 1 and the loop's increment lands on End. Its paints therefore count only when a Call
  // replays a range, which recurses into the called list.
  int n = 0;
  const auto& ops = list.Ops();
  // Clamping lets callers pass SIZE_MAX for "to the end of the list".
  end = std::min(end, ops.size());
  for (size_t i = begin; i < end; ++i) {
    if (std::holds_alternative<ui::ops::Paint>(ops[i])) ++n;
    if (const auto* m = std::get_if<ui::ops::MacroBegin>(&ops[i])) i = m->End - 1;
    if (const auto* c = std::get_if<ui::ops::Call>(&ops[i]))
      n += countPaints(*c->List, c->Begin, c->End);
  }
  return n;
}

// Records into the shared FakeGPU what the window's renderer was asked to do.
class FakeRenderer final : public ui::Renderer {
 public:
  explicit FakeRenderer(FakeGPU& gpu) : gpu(gpu) {}
  void Clear(ui::Color color) override {
    gpu.Update([&](FakeGPU::Stats& s) { s.lastClear = color; });
  }
  // A scripted Render failure returns before anything is recorded. Changed is true unless
  // sameFrames is set and no Forget came since the last frame. forgotten starts true, so with
  // sameFrames on, the first frame is changed and the second is not.
  base::Error Frame(const ui::OpList& ops, const ui::RenderTarget&, ui::ImagePoint) override {
    if (base::Error err = gpu.Next(FakeGPU::Op::Render)) return err;
    int paints = countPaints(ops, 0, SIZE_MAX);
    gpu.Update([&](FakeGPU::Stats& s) {
      ++s.frames;
      s.lastPaints = paints;
      last.Changed = !s.sameFrames || forgotten;
    });
    forgotten = false;
    return {};
  }
  void Release() override {
    gpu.Update([](FakeGPU::Stats& s) { ++s.renderersReleased; });
  }
  void Forget() override {
    forgotten = true;
    gpu.Update([](FakeGPU::Stats& s) { ++s.forgets; });
  }
  ui::FrameStats LastFrame() const override { return last; }

 private:
  FakeGPU& gpu;
  bool forgotten = true;
  ui::FrameStats last;
};

// Every context reports OpenGL ES. Lock and Present count only successes, while Refresh counts
// each attempt, failed ones included.
class FakeContext final : public context {
 public:
  explicit FakeContext(FakeGPU& gpu) : gpu(gpu) {}
  ui::GPUAPI API() const override { return ui::OpenGLES{}; }
  base::Error Lock() override {
    if (base::Error err = gpu.Next(FakeGPU::Op::Lock)) return err;
    gpu.Update([](FakeGPU::Stats& s) { ++s.locks; });
    return {};
  }
  base::Error Present() override {
    if (base::Error err = gpu.Next(FakeGPU::Op::Present)) return err;
    gpu.Update([](FakeGPU::Stats& s) { ++s.presents; });
    return {};
  }
  base::Error Refresh() override {
    gpu.Update([](FakeGPU::Stats& s) { ++s.refreshes; });
    return gpu.Next(FakeGPU::Op::Refresh);
  }
  void Release() override {
    gpu.Update([](FakeGPU::Stats& s) { ++s.contextsReleased; });
  }
  base::Result<ui::RenderTarget> RenderTarget() override {
    if (base::Error err = gpu.Next(FakeGPU::Op::RenderTarget)) return err;
    // Each occluded token taken turns one target into an empty Direct3D 11 one.
    if (gpu.TakeOccluded()) return ui::RenderTarget{ui::Direct3D11RenderTarget{}};
    return ui::RenderTarget{ui::OpenGLESRenderTarget{}};
  }
  void Unlock() override {
    gpu.Update([](FakeGPU::Stats& s) { ++s.unlocks; });
  }

 private:
  FakeGPU& gpu;
};

}  // namespace

// Failures for the same op queue in call order; Next pops them one at a time.
void FakeGPU::Fail(Op op, base::Error err) {
  std::lock_guard lock(mu);
  failures.emplace_back(op, std::move(err));
}

void FakeGPU::OccludeTargets(int n) {
  std::lock_guard lock(mu);
  occluded = n;
}

bool FakeGPU::TakeOccluded() {
  std::lock_guard lock(mu);
  if (occluded == 0) return false;
  --occluded;
  return true;
}

// Pops only the oldest failure of this op and leaves other ops' entries in place. With
// Fail(Lock,a), Fail(Render,b), Fail(Lock,c), successive Next(Lock) give a, c, then success.
base::Error FakeGPU::Next(Op op) {
  std::lock_guard lock(mu);
  auto it =
      std::find_if(failures.begin(), failures.end(), [&](const auto& f) { return f.first == op; });
  if (it == failures.end()) return {};
  base::Error err = std::move(it->second);
  failures.erase(it);
  return err;
}

FakeGPU::Stats FakeGPU::stats() {
  std::lock_guard lock(mu);
  return s;
}

FakeDriver::FakeDriver(FakeGPU& gpu, base::Error createError)
    : gpu(gpu), createError(std::move(createError)) {}

// Joining here keeps the window thread from outliving the driver; std::thread's destructor would
// terminate on a joinable thread.
FakeDriver::~FakeDriver() { Join(); }

void FakeDriver::Join() {
  if (thread.joinable()) thread.join();
}

// The creator blocks on `created` until the window thread closes it, which keeps the captured
// reference valid. The loop is built on the window thread, and its wake-up counts itself and posts
// a message that runs Wakeup and then FlushEvents.
void FakeDriver::Create(callbacks& callbacks, std::vector<Option> options) {
  cb = &callbacks;
  base::Channel<base::Token> created(0);
  thread = std::thread([this, &created, options = std::move(options)]() mutable {
    loop.emplace(*cb, [this] {
      ++wakeups;
      messages.Send([this] {
        loop->Wakeup();
        loop->FlushEvents();
      });
    });
    cb->SetDriver(this);
    // A failed creation records only the destroy, runs no Configure and no message loop, and the
    // thread ends.
    if (createError) {
      // Recorded before the creator is released, and never delivered through
      // the loop: the client takes it from the Window directly.
      cb->ProcessEvent(DestroyEvent{createError});
      created.Close();
      return;
    }
    // Closed before Configure: its events are delivered through the loop, which holds this thread
    // until the client takes them, and the client can only start once Create returns.
    created.Close();
    Configure(std::move(options));
    // A non-zero handle makes the view event valid.
    ProcessEvent(Win32ViewEvent{1});
    runLoop();
  });
  (void)created.Receive();
}

// While animating, a frame is drawn each time the queue is empty; otherwise the thread blocks for
// the next message. quit is checked only between messages.
void FakeDriver::runLoop() {
  while (!quit) {
    std::optional<std::function<void()>> msg;
    if (animating) {
      msg = messages.TryReceive();
      if (!msg) {
        draw(false);
        continue;
      }
    } else {
      msg = messages.Receive();
    }
    (*msg)();
  }
}

// Queued behind every earlier message, so those still run.
void FakeDriver::EndLoop() {
  Post([this] { quit = true; });
}

void FakeDriver::Post(std::function<void()> f) { messages.Send(std::move(f)); }

// Every event is recorded before the single FlushEvents, so a batch coalesces: two configs yield
// one ConfigEvent.
void FakeDriver::PostBatch(std::vector<kd::shell::Event> events) {
  Post([this, events = std::move(events)] {
    for (const auto& e : events) cb->ProcessEvent(e);
    loop->FlushEvents();
  });
}

void FakeDriver::draw(bool sync) {
  // A zero width or height produces no frame request.
  if (config.Size.X == 0 || config.Size.Y == 0) return;
  FrameEvent fe;
  fe.Now = std::chrono::steady_clock::now();
  fe.metric = {1, 1};
  fe.Size = config.Size;
  ProcessEvent(frameEvent{fe, sync});
}

// The log keeps the applied config; only the reported copy drops Decorated when noSystemFrame is
// set. A sync frame follows.
void FakeDriver::Configure(std::vector<Option> options) {
  applyOptions(config, Metric{1, 1}, options);
  {
    std::lock_guard lock(recordMu);
    configureLog.push_back(config);
  }
  Config reported = config;
  if (noSystemFrame) reported.Decorated = false;
  ProcessEvent(ConfigEvent{reported});
  draw(true);
}

base::Result<std::unique_ptr<context>> FakeDriver::NewContext() {
  if (base::Error err = gpu.Next(FakeGPU::Op::NewContext)) return err;
  gpu.Update([](FakeGPU::Stats& s) { ++s.contextsMade; });
  return std::unique_ptr<context>(std::make_unique<FakeContext>(gpu));
}

// Every action is logged, but only CloseAction acts. The invalid view (handle 0) is delivered
// before the destroy, and the loop quits after both.
void FakeDriver::Perform(WindowAction actions) {
  {
    std::lock_guard lock(recordMu);
    performLog.push_back(actions);
  }
  if (actions & CloseAction) {
    Post([this] {
      ProcessEvent(Win32ViewEvent{0});
      ProcessEvent(DestroyEvent{});
      quit = true;
    });
  }
}

// Each event is recorded and delivered at once, with no coalescing with later ones.
void FakeDriver::ProcessEvent(const kd::shell::Event& event) {
  cb->ProcessEvent(event);
  loop->FlushEvents();
}

void FakeDriver::SetAnimating(bool on) {
  animating = on;
  std::lock_guard lock(recordMu);
  animatingLog.push_back(on);
}

std::vector<bool> FakeDriver::animatingCalls() {
  std::lock_guard lock(recordMu);
  return animatingLog;
}

std::vector<WindowAction> FakeDriver::performCalls() {
  std::lock_guard lock(recordMu);
  return performLog;
}

std::vector<Config> FakeDriver::configured() {
  std::lock_guard lock(recordMu);
  return configureLog;
}

platform FakePlatform::Make() {
  platform p;
  p.newWindow = [this](callbacks& cb, std::vector<Option> options) {
    // std::exchange hands the pending creation error to this window only and resets it for the
    // next.
    drivers.push_back(std::make_unique<FakeDriver>(gpu, std::exchange(nextCreateError, {})));
    drivers.back()->noSystemFrame = noSystemFrame;
    drivers.back()->Create(cb, std::move(options));
  };
  p.newRenderer = [this](const ui::GPUAPI&) -> base::Result<std::unique_ptr<ui::Renderer>> {
    if (base::Error err = gpu.Next(FakeGPU::Op::NewRenderer)) return err;
    gpu.Update([](FakeGPU::Stats& s) { ++s.renderersMade; });
    return std::unique_ptr<ui::Renderer>(std::make_unique<FakeRenderer>(gpu));
  };
  return p;
}

// Frame returns only after the window thread consumed the list, so each answered frame is finished
// before the next read.
WindowEvent SkipFrames(Window& w) {
  for (;;) {
    WindowEvent e = w.Event();
    auto* fe = std::get_if<FrameEvent>(&e);
    if (fe == nullptr) return e;
    ui::OpList empty;
    fe->Frame(empty);
  }
}

// Joining every driver's thread ensures no window thread still uses the Window.
DestroyEvent CloseAndDrain(Window& w, FakePlatform& fake) {
  w.Perform(CloseAction);
  for (;;) {
    WindowEvent e = SkipFrames(w);
    if (auto* d = std::get_if<DestroyEvent>(&e)) {
      for (auto& driver : fake.drivers) driver->Join();
      return *d;
    }
  }
}

}  // namespace kd::shell::testing
