// events.h - the events of a window and the summary that coalesces them.
//
// The driver hands every event to the Window; input goes to the input router,
// of frame, configuration and view events only the latest of each kind is
// kept, and drops queue in arrival order. WindowEvent is what the client sees.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "shell/window_options.h"
#include "ui/event.h"
#include "ui/ops.h"
#include "ui/router.h"

namespace kd::shell {

/// Parts of the frame covered by system elements, in dp.
struct Insets {
  float Top = 0, Bottom = 0, Left = 0, Right = 0;
};

/// A request to draw one frame.
struct FrameEvent {
  std::chrono::steady_clock::time_point Now;
  Metric metric;
  ui::ImagePoint Size;  // pixels, less the fallback decorations
  Insets insets;
  /// Hands the frame's list to the window thread; returns once it was consumed.
  std::function<void(ui::OpList&)> Frame;
  ui::Source Source;
};

/// The driver's form of a frame request. Sync: the surface may have changed.
struct frameEvent {
  FrameEvent event;
  bool Sync = false;
};

/// The native window is gone; Err says why, or is success after a close.
struct DestroyEvent {
  base::Error Err;
};

struct ConfigEvent {
  Config config;
};

/// Files dropped on the window, full paths in the shell's order.
struct DndEvent {
  std::vector<std::string> Files;
};

/// A native-view event.
class ViewEvent {
 public:
  virtual ~ViewEvent() = default;
  virtual void ImplementsEvent() const {}
  virtual bool Valid() const = 0;
  virtual void implementsViewEvent() const {}
};

/// The native window handle; valid when not zero.
class Win32ViewEvent final : public ViewEvent {
 public:
  Win32ViewEvent() = default;
  explicit Win32ViewEvent(uintptr_t hwnd) : HWND(hwnd) {}
  bool Valid() const override { return HWND != 0; }
  uintptr_t HWND = 0;
};

/// The client was asked to wake up and nothing else is pending.
struct wakeupEvent {};

/// Ends one delivery of the event loop; never reaches the client.
struct flushEvent {};

/// What Window::Event returns (flushEvent only travels inside the event loop).
using WindowEvent = std::variant<FrameEvent, DestroyEvent, DndEvent, ConfigEvent, Win32ViewEvent,
                                 wakeupEvent, flushEvent>;

/// Everything a driver hands to the Window; input goes to the router.
using Event = std::variant<frameEvent, DestroyEvent, DndEvent, ConfigEvent, Win32ViewEvent,
                           wakeupEvent, ui::Event>;

/// Events waiting for the client. Window thread only.
struct eventSummary {
  bool wakeup = false;
  std::optional<ConfigEvent> cfg;
  std::optional<Win32ViewEvent> view;
  std::optional<frameEvent> frame;
  bool framePending = false;
  std::optional<DestroyEvent> destroy;
  std::deque<DndEvent> dnd;
};

}  // namespace kd::shell
