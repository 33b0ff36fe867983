// source.h - a frame's view of the input router.
//
// Handlers read their events through the Source of the frame's
// LayoutContext while the frame is laid out. A disabled Source (the default)
// yields nothing and reports no focus.
#pragma once

#include <optional>
#include <string>

#include "ui/event.h"
#include "ui/ops.h"

namespace kd::ui {

class Router;

/// Matches key events by name whatever the focus. A modifier in Optional may
/// be held; every one in Required must be; no other may be.
struct KeyFilter {
  std::string Name;
  Modifiers Required = 0;
  Modifiers Optional = 0;
  bool Matches(const KeyEvent& e) const {
    return e.Name == Name && (e.Modifiers & ~Optional) == Required;
  }
};

class Source {
 public:
  Source() = default;

  bool Enabled() const { return router_ != nullptr && enabled_; }
  Source Disabled() const { return Source(router_, false); }

  /// Takes the next event queued for the handler `tag`.
  std::optional<HandlerEvent> Event(Tag tag) const;
  /// Takes the next key event that matches `filter`. The filter also takes
  /// the keys that arrive before the next frame.
  std::optional<KeyEvent> Key(const KeyFilter& filter) const;
  bool Focused(Tag tag) const;
  /// Moves the keyboard focus to `tag`; nullptr clears it.
  void Focus(Tag tag) const;
  /// Whether the pointer is over the handler's area.
  bool Hovered(Tag tag) const;

 private:
  friend class Router;
  Source(Router* router, bool enabled) : router_(router), enabled_(enabled) {}
  Router* router_ = nullptr;
  bool enabled_ = false;
};

}  // namespace kd::ui
