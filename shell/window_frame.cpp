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
// at Unlock or when the frame's scope ends, whichever comes first.
class contextLock {
 public:
  contextLock() = default;
  contextLock(const contextLock&) = delete;
  contextLock& operator=(const contextLock&) = delete;
  ~contextLock() { Unlock(); }

  void Hold(context& ctx) { ctx_ = &ctx; }
  void Unlock() {
    if (ctx_ != nullptr) std::exchange(ctx_, nullptr)->Unlock();
  }

 private:
  context* ctx_ = nullptr;
};

}  // namespace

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
  // The client waits for exactly one acknowledgement, whichever way this ends.
  struct Acknowledger {
    base::Channel<base::Token>* ack;
    void Send() {
      if (ack != nullptr) ack->Send({});
      ack = nullptr;
    }
    ~Acknowledger() { Send(); }
  } acknowledger{ack};

  int losses = 0;
  auto lost = [&](const base::Error& err) {
    return ui::IsDeviceLost(err) && ++losses < kMaxDeviceLosses;
  };
  for (;;) {
    if (!gpu && !nocontext && !ctx) {
      base::Result<std::unique_ptr<context>> made = currentDriver()->NewContext();
      if (!made) return made.error();
      ctx = std::move(*made);
      sync = true;
    }
    const bool refresh = sync || refreshAgain;
    if (refresh && ctx) {
      refreshAgain = false;
      if (base::Error err = ctx->Refresh()) {
        destroyGPU();
        if (lost(err)) continue;
        return err;
      }
    }
    // Unlocked before the objects go: releasing them locks again.
    contextLock locked;
    if (ctx) {
      if (base::Error err = ctx->Lock()) {
        destroyGPU();
        return err;
      }
      locked.Hold(*ctx);
    }
    if (!gpu && !nocontext) {
      base::Result<std::unique_ptr<ui::Renderer>> made = platform_.newRenderer(ctx->API());
      if (!made) {
        locked.Unlock();
        destroyGPU();
        return made.error();
      }
      gpu = std::move(*made);
    }
    if (gpu) {
      // New buffers or a repaint: the target's old content counts for nothing.
      if (refresh) gpu->Forget();
      bool skipped = false;
      if (base::Error err = frame(list, size, skipped)) {
        locked.Unlock();
        destroyGPU();
        if (lost(err)) continue;
        return err;
      }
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
    acknowledger.Send();
    if (!gpu) return {};
    const ui::FrameStats drawn = gpu->LastFrame();
    if (!drawn.Changed) {
      // Not a pixel differs from what the window shows: nothing to present.
      logFrame(size, drawn, {});
      return {};
    }
    const auto presentStart = std::chrono::steady_clock::now();
    base::Error err = ctx->Present();
    locked.Unlock();
    logFrame(size, drawn, std::chrono::steady_clock::now() - presentStart);
    if (!err) {
      presentLosses = 0;
      return {};
    }
    // A device reset shows up at Present too (driver update, GPU reset,
    // remote desktop): rather than close, drop the objects and ask for a frame
    // at once, drawn on new ones. The list itself cannot be drawn again: the
    // client owns it again since the acknowledgement.
    if (ui::IsDeviceLost(err) && ++presentLosses < kMaxDeviceLosses) {
      destroyGPU();
      setNextFrame({});
      return {};
    }
    presentLosses = 0;
    return err;
  }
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
