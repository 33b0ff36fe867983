// window_frame.cpp - frame processing, GPU objects and the router's wishes.
#include "shell/window.h"

#include <utility>

#include "base/log.h"
#include "shell/frame_log.h"

namespace kd::shell {
namespace {
// Device losses in a row before the frame gives up and the window closes;
// a real loss recovers on the first new device.
constexpr int kMaxDeviceLosses = 3;

// Keeps the context locked while a frame is drawn and shown: unlocks once,
// when the pass's scope ends.
class contextLock {
 public:
  contextLock() = default;
  contextLock(const contextLock&) = delete;
  contextLock& operator=(const contextLock&) = delete;
  ~contextLock() {
    if (ctx_ != nullptr) ctx_->Unlock();
  }

  void Hold(context& ctx) { ctx_ = &ctx; }

 private:
  context* ctx_ = nullptr;
};

}  // namespace

// The client waits for exactly one acknowledgement, whichever way the frame
// ends.
class Window::frameAck {
 public:
  explicit frameAck(base::Channel<base::Token>* ack) : ack_(ack) {}
  frameAck(const frameAck&) = delete;
  frameAck& operator=(const frameAck&) = delete;
  ~frameAck() { Send(); }

  void Send() {
    if (ack_ != nullptr) std::exchange(ack_, nullptr)->Send({});
  }

 private:
  base::Channel<base::Token>* ack_;
};

// How a pass under the context lock ended. The caller acts on a failure once
// the lock is gone: releasing the GPU objects locks again.
struct Window::lockedPass {
  enum class step { lock, renderer, draw, present };
  step failedAt = step::lock;
  base::Error err;  // success: the frame is done
};

void Window::processFrame(ui::OpList& list, base::Channel<base::Token>* ack) {
  coalesced.framePending = false;
  {
    ui::StackGuard offset = decorations.ops.PushOffset(lastFrame.off);
    ui::WholeList(list).Add(decorations.ops);
  }
  lastFrame.deco.Add(decorations.ops);

  if (base::Error err = validateAndProcess(lastFrame.size, lastFrame.sync, decorations.ops, ack)) {
    destroyGPU();
    gpuErr = std::move(err);
    currentDriver()->Perform(CloseAction);
    return;
  }
  updateState();
  updateCursor();
}

base::Error Window::validateAndProcess(ui::ImagePoint size, bool sync, ui::OpList& list,
                                       base::Channel<base::Token>* ack) {
  frameAck acknowledger(ack);
  // A device lost while the frame is drawn: drawn again on new objects, a few
  // times in a row at most.
  int losses = 0;
  auto drawAgain = [&](const base::Error& err) {
    return ui::IsDeviceLost(err) && ++losses < kMaxDeviceLosses;
  };
  for (;;) {
    if (base::Error err = makeContext(sync)) return err;
    const bool refresh = sync || refreshAgain;
    if (base::Error err = refreshContext(refresh)) {
      destroyGPU();
      if (drawAgain(err)) continue;
      return err;
    }
    lockedPass pass = drawAndPresent(size, refresh, list, acknowledger);
    if (!pass.err) return {};
    if (pass.failedAt == lockedPass::step::present) return presentFailed(std::move(pass.err));
    destroyGPU();
    if (pass.failedAt == lockedPass::step::draw && drawAgain(pass.err)) continue;
    return std::move(pass.err);
  }
}

base::Error Window::makeContext(bool& sync) {
  if (gpu || nocontext || ctx) return {};
  base::Result<std::unique_ptr<context>> made = currentDriver()->NewContext();
  if (!made) return made.error();
  ctx = std::move(*made);
  sync = true;  // a new context's surface has never been sized
  return {};
}

base::Error Window::refreshContext(bool refresh) {
  if (!refresh || !ctx) return {};
  refreshAgain = false;
  return ctx->Refresh();
}

Window::lockedPass Window::drawAndPresent(ui::ImagePoint size, bool refresh, ui::OpList& list,
                                          frameAck& ack) {
  using step = lockedPass::step;
  contextLock locked;
  if (ctx) {
    if (base::Error err = ctx->Lock()) return {step::lock, std::move(err)};
    locked.Hold(*ctx);
  }
  if (base::Error err = makeRenderer()) return {step::renderer, std::move(err)};
  if (gpu) {
    // New buffers or a repaint: the target's old content counts for nothing.
    if (refresh) gpu->Forget();
    bool skipped = false;
    if (base::Error err = frame(list, size, skipped)) return {step::draw, std::move(err)};
    if (skipped) {
      // No error: nothing is drawn or shown, and the next frame resizes again.
      refreshAgain = true;
      queue.Frame(list);
      return {};
    }
  }
  // The router copies what it keeps: the client reuses its list after the
  // acknowledgement.
  queue.Frame(list);
  ack.Send();
  if (base::Error err = present(size)) return {step::present, std::move(err)};
  return {};
}

base::Error Window::makeRenderer() {
  if (gpu || nocontext) return {};
  base::Result<std::unique_ptr<ui::Renderer>> made = platform_.newRenderer(ctx->API());
  if (!made) return made.error();
  gpu = std::move(*made);
  return {};
}

base::Error Window::present(ui::ImagePoint size) {
  if (!gpu) return {};
  const ui::FrameStats drawn = gpu->LastFrame();
  if (!drawn.Changed) {
    // Not a pixel differs from what the window shows: nothing to present.
    logFrame(size, drawn, {});
    return {};
  }
  const auto presentStart = std::chrono::steady_clock::now();
  base::Error err = ctx->Present();
  logFrame(size, drawn, std::chrono::steady_clock::now() - presentStart);
  if (!err) presentLosses = 0;
  return err;
}

// A device reset shows up at Present too (driver update, GPU reset, remote
// desktop): rather than close, drop the objects and ask for a frame at once,
// drawn on new ones. The list itself cannot be drawn again: the client owns it
// again since the acknowledgement.
base::Error Window::presentFailed(base::Error err) {
  if (ui::IsDeviceLost(err) && ++presentLosses < kMaxDeviceLosses) {
    destroyGPU();
    setNextFrame({});
    return {};
  }
  presentLosses = 0;
  return err;
}

base::Error Window::frame(ui::OpList& list, ui::ImagePoint size, bool& skipped) {
  gpu->Clear(ui::Color{255, 255, 255, 255});
  base::Result<ui::RenderTarget> target = ctx->RenderTarget();
  if (!target) return target.error();
  // A resize while the window is occluded leaves the context without a view.
  skipped = !ui::HasSurface(*target);
  if (skipped) return {};
  return gpu->Frame(list, *target, size);
}

void Window::logFrame(ui::ImagePoint size, const ui::FrameStats& stats,
                      std::chrono::nanoseconds present) const {
  if (logFrames) base::Log(frameLogLine(size, metric.PxPerDp, stats, present));
}

void Window::destroyGPU() {
  if (gpu) {
    (void)ctx->Lock();
    gpu->Release();
    ctx->Unlock();
    gpu.reset();
  }
  if (ctx) {
    ctx->Release();
    ctx.reset();
  }
}

void Window::updateState() {
  driver* d = currentDriver();
  switch (queue.TakeTextInputState()) {
    case ui::ops::TextInputState::Close:
      d->ShowTextInput(false);
      break;
    case ui::ops::TextInputState::Open:
      d->ShowTextInput(true);
      break;
    case ui::ops::TextInputState::Keep:
      break;
  }
  if (uint8_t hint = queue.InputHint(); hint != lastInputHint) {
    lastInputHint = hint;
    d->SetInputHint(hint);
  }
  if (std::optional<ui::ops::ClipboardWrite> write = queue.TakeClipboardWrite()) {
    d->WriteClipboard(std::move(write->Type), std::move(write->Text));
  }
  if (queue.TakeClipboardRequest()) d->ReadClipboard();

  editorState next = imeState;
  next.EditorState = queue.EditorState();
  if (next != imeState) {
    editorState old = std::exchange(imeState, next);
    d->EditorStateChanged(old, imeState);
  }
  if (auto t = queue.WakeupTime()) setNextFrame(*t);
  updateAnimation();
}

void Window::updateCursor() {
  ui::Cursor c = queue.Cursor();
  if (c == cursor) return;
  cursor = c;
  currentDriver()->SetCursor(c);
}

void Window::setNextFrame(std::chrono::steady_clock::time_point t) {
  if (!hasNextFrame || t < nextFrame) {
    hasNextFrame = true;
    nextFrame = t;
  }
}

void Window::updateAnimation() {
  driver* d = currentDriver();
  if (d == nullptr) return;
  bool animate = false;
  if (hasNextFrame) {
    if (nextFrame - std::chrono::steady_clock::now() <=
        std::chrono::steady_clock::duration::zero()) {
      animate = true;
    } else {
      scheduleInvalidate(nextFrame);
    }
  }
  if (animate != animating) {
    animating = animate;
    d->SetAnimating(animate);
  }
}

}  // namespace kd::shell
