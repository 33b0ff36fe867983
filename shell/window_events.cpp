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
  // One handler per kind of event; anything not the window's own is input
  // for the router. A local class, so that the handlers reach the Window's
  // state as processEvent does.
  struct handlers {
    Window& w;

    void operator()(const wakeupEvent&) const { w.coalesced.wakeup = true; }

    void operator()(const frameEvent& e) const {
      frameEvent fe = e;
      if (fe.event.Size.X == 0 && fe.event.Size.Y == 0) fatal("internal error: zero-sized Draw");
      w.metric = fe.event.metric;
      w.hasNextFrame = false;
      driver* d = w.currentDriver();
      fe.event.Frame = [d](ui::OpList& list) { d->Frame(list); };
      fe.event.Source = w.queue.Source();

      ui::ImageRect vp = viewportOf(fe.event);
      if (vp.Dx() < w.viewport.Dx() || vp.Dy() < w.viewport.Dy()) {
        w.queue.RevealFocus(ui::ToRect(vp));
      }
      w.viewport = vp;

      w.decorations.ops.Reset();
      ui::ImagePoint off;
      {
        ui::MacroRecording rec = w.decorations.ops.Record();
        off = w.decorate(fe.event, w.decorations.ops);
        w.lastFrame.deco = rec.Stop();
      }
      w.lastFrame.size = fe.event.Size;
      w.lastFrame.sync = fe.Sync;
      w.lastFrame.off = off;
      fe.event.Size = fe.event.Size - off;
      w.coalesced.frame = std::move(fe);
    }

    void operator()(const DestroyEvent& e) const {
      DestroyEvent de = e;
      if (w.gpuErr) de.Err = w.gpuErr;  // a GPU failure wins over the driver's reason
      w.destroyGPU();
      {
        std::lock_guard lock(w.invMu);
        w.mayInvalidate = false;
        w.driver_.store(nullptr, std::memory_order_release);
      }
      w.stopTimer();
      // A window made again on this Window starts afresh: its driver is
      // not animating, shows the default cursor and has no GPU failure.
      w.gpuErr = {};
      w.animating = false;
      w.cursor = ui::Cursor::Default;
      w.presentLosses = 0;
      w.refreshAgain = false;
      w.coalesced.destroy = std::move(de);
    }

    void operator()(const DndEvent& e) const { w.coalesced.dnd.push_back(e); }

    void operator()(const ConfigEvent& e) const {
      w.decorations.widget.Maximized(e.config.Mode == WindowMode::Maximized);
      bool wasFocused = w.decorations.config.Focused;
      w.decorations.config = e.config;
      w.coalesced.cfg = ConfigEvent{w.effectiveConfig()};
      if (e.config.Focused != wasFocused) w.queue.Queue(ui::FocusChangeEvent{e.config.Focused});
      if (auto t = w.queue.WakeupTime()) {
        w.setNextFrame(*t);
        w.updateAnimation();
      }
    }

    void operator()(const Win32ViewEvent& e) const {
      if (!e.Valid() && w.gpu) {
        (void)w.ctx->Lock();
        w.gpu->Release();
        w.gpu.reset();
        w.ctx->Unlock();
      }
      w.coalesced.view = e;
    }

    void operator()(const ui::Event& e) const {
      std::optional<ui::FocusDirection> dir = focusRequest(e);
      if (dir) {
        w.queue.Queue(ui::SystemEvent{std::get<ui::KeyEvent>(e)});
      } else {
        w.queue.Queue(e);
      }
      std::optional<std::chrono::steady_clock::time_point> want = w.queue.WakeupTime();
      if (!want && dir) {
        w.moveFocus(*dir);
        want = w.queue.WakeupTime();
      }
      w.updateCursor();
      if (want) {
        w.setNextFrame(*want);
        w.updateAnimation();
      }
    }
  };
  std::visit(handlers{*this}, event);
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
