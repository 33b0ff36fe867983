// window_events.cpp - coalescing the driver's events for the client.
#include "shell/window.h"

#include <utility>

#include "shell/fatal.h"

namespace kd::shell {
namespace {

// Tab moves the focus: forward alone, backward with Shift alone.
std::optional<ui::FocusDirection> focusRequest(const ui::Event& e) {
  const auto* key = std::get_if<ui::KeyEvent>(&e);
  if (key == nullptr || key->Name != "Tab" || key->State != ui::KeyState::Press) {
    return std::nullopt;
  }
  if (key->Modifiers == 0) return ui::FocusDirection::Forward;
  if (key->Modifiers == ui::ModShift) return ui::FocusDirection::Backward;
  return std::nullopt;
}

// The frame's viewport in pixels: its size less the insets.
ui::ImageRect viewportOf(const FrameEvent& e) {
  const float px = e.metric.PxPerDp;
  const Insets& in = e.insets;
  return {{dpToPixels(px, in.Left), dpToPixels(px, in.Top)},
          {e.Size.X - dpToPixels(px, in.Right), e.Size.Y - dpToPixels(px, in.Bottom)}};
}

}  // namespace

Config Window::effectiveConfig() const {
  Config cfg = decorations.config;
  cfg.Size.Y -= decorations.currentHeight;
  if (decorations.enabled) cfg.Decorated = true;
  return cfg;
}

void Window::processEvent(const kd::shell::Event& event) {
  std::visit([this](const auto& e) { handle(e); }, event);
}

void Window::handle(const wakeupEvent&) { coalesced.wakeup = true; }

void Window::handle(const frameEvent& e) {
  frameEvent fe = e;
  if (fe.event.Size.X == 0 && fe.event.Size.Y == 0) fatal("internal error: zero-sized Draw");
  metric = fe.event.metric;
  hasNextFrame = false;
  driver* d = currentDriver();
  fe.event.Frame = [d](ui::OpList& list) { d->Frame(list); };
  fe.event.Source = queue.Source();

  ui::ImageRect vp = viewportOf(fe.event);
  if (vp.Dx() < viewport.Dx() || vp.Dy() < viewport.Dy()) queue.RevealFocus(ui::ToRect(vp));
  viewport = vp;

  decorations.ops.Reset();
  ui::ImagePoint off;
  {
    ui::MacroRecording rec = decorations.ops.Record();
    off = decorate(fe.event, decorations.ops);
    lastFrame.deco = rec.Stop();
  }
  lastFrame.size = fe.event.Size;
  lastFrame.sync = fe.Sync;
  lastFrame.off = off;
  fe.event.Size = fe.event.Size - off;
  coalesced.frame = std::move(fe);
}

void Window::handle(const DestroyEvent& e) {
  DestroyEvent de = e;
  if (gpuErr) de.Err = gpuErr;  // a GPU failure wins over the driver's reason
  destroyGPU();
  {
    std::lock_guard lock(invMu);
    mayInvalidate = false;
    driver_.store(nullptr, std::memory_order_release);
  }
  stopTimer();
  // A window made again on this Window starts afresh: its driver is not
  // animating, shows the default cursor and has no GPU failure.
  gpuErr = {};
  animating = false;
  cursor = ui::Cursor::Default;
  presentLosses = 0;
  refreshAgain = false;
  coalesced.destroy = std::move(de);
}

void Window::handle(const DndEvent& e) { coalesced.dnd.push_back(e); }

void Window::handle(const ConfigEvent& e) {
  decorations.widget.Maximized(e.config.Mode == WindowMode::Maximized);
  bool wasFocused = decorations.config.Focused;
  decorations.config = e.config;
  coalesced.cfg = ConfigEvent{effectiveConfig()};
  if (e.config.Focused != wasFocused) queue.Queue(ui::FocusChangeEvent{e.config.Focused});
  if (auto t = queue.WakeupTime()) {
    setNextFrame(*t);
    updateAnimation();
  }
}

void Window::handle(const Win32ViewEvent& e) {
  // The native window is going: the renderer lets go of the context's
  // objects while the context still stands.
  if (!e.Valid() && gpu) {
    (void)ctx->Lock();
    gpu->Release();
    gpu.reset();
    ctx->Unlock();
  }
  coalesced.view = e;
}

void Window::handle(const ui::Event& e) {
  std::optional<ui::FocusDirection> dir = focusRequest(e);
  if (dir) {
    queue.Queue(ui::SystemEvent{std::get<ui::KeyEvent>(e)});
  } else {
    queue.Queue(e);
  }
  std::optional<std::chrono::steady_clock::time_point> want = queue.WakeupTime();
  if (!want && dir) {
    moveFocus(*dir);
    want = queue.WakeupTime();
  }
  updateCursor();
  if (want) {
    setNextFrame(*want);
    updateAnimation();
  }
}

void Window::moveFocus(ui::FocusDirection dir) {
  queue.MoveFocus(dir);
  if (queue.WakeupTime()) queue.RevealFocus(ui::ToRect(viewport));
}

std::optional<WindowEvent> Window::nextEvent() {
  struct ClearWakeup {
    bool& flag;
    ~ClearWakeup() { flag = false; }
  } clearWakeup{coalesced.wakeup};  // any delivered event counts as the wake-up

  if (coalesced.framePending) {
    // The client asked for the next event without answering the frame.
    ui::OpList empty;
    processFrame(empty, nullptr);
  } else if (coalesced.view) {
    WindowEvent e = *coalesced.view;
    coalesced.view.reset();
    return e;
  } else if (!coalesced.dnd.empty()) {
    WindowEvent e = std::move(coalesced.dnd.front());
    coalesced.dnd.pop_front();
    return e;
  } else if (coalesced.destroy) {
    WindowEvent e = std::move(*coalesced.destroy);
    coalesced = eventSummary{};
    return e;
  } else if (coalesced.cfg) {
    WindowEvent e = std::move(*coalesced.cfg);
    coalesced.cfg.reset();
    return e;
  } else if (coalesced.frame) {
    WindowEvent e = std::move(coalesced.frame->event);
    coalesced.frame.reset();
    coalesced.framePending = true;
    return e;
  } else if (coalesced.wakeup) {
    return wakeupEvent{};
  }
  std::lock_guard lock(invMu);
  mayInvalidate = currentDriver() != nullptr;
  return std::nullopt;
}

}  // namespace kd::shell
