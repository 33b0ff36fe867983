// router.h - routes queued input to the handlers of the last frame.
//
// The window thread queues events and hands over each drawn frame; the UI
// thread reads events through a Source while it lays out the next frame,
// which the window thread waits for, so the router needs no lock.
//
// Hit testing follows recording order: the topmost input area under the
// pointer is hit, and of it and the areas it was recorded inside, the first
// that takes pointer input gets presses and hover, the first that takes
// scrolling gets wheel and drag scrolls. Areas beside or under the hit one
// get nothing: an overlay's scrim takes what is meant for what lies beneath.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui/cursor.h"
#include "ui/editor.h"
#include "ui/event.h"
#include "ui/ops.h"
#include "ui/source.h"

namespace kd::ui {

enum class FocusDirection { Forward, Backward };

class Router {
 public:
  Router();
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  /// Routes one event to the handlers of the last frame.
  void Queue(const Event& event);

  /// Takes the handlers of a drawn frame; from now on they serve input.
  void Frame(const OpList& ops);

  /// When a new frame is wanted: the zero time point for at once (undelivered
  /// input counts so), none when no frame is wanted.
  std::optional<std::chrono::steady_clock::time_point> WakeupTime() const;

  /// Moves the keyboard focus along the recording order of focusable areas.
  void MoveFocus(FocusDirection direction);
  /// Scrolls the focused area into `viewport` (window pixels).
  void RevealFocus(const Rect& viewport);

  /// The frame's input source, enabled.
  ui::Source Source() { return ui::Source(this, true); }

  /// The cursor wanted at the last pointer position.
  ui::Cursor Cursor() const;

  /// The window action of the topmost input area at `p`, if it carries one.
  std::optional<WindowAction> ActionAt(Point p) const;

  /// A pending request to open or close the on-screen keyboard; cleared.
  ops::TextInputState TakeTextInputState();
  /// The input hint of the focused handler.
  uint8_t InputHint() const;
  /// A pending clipboard write; cleared.
  std::optional<ops::ClipboardWrite> TakeClipboardWrite();
  /// Whether a clipboard read was asked for and a handler waits for it;
  /// the request is cleared either way.
  bool TakeClipboardRequest();
  /// The focused editor's state; empty without an editor.
  ui::EditorState EditorState() const;

 private:
  friend class ui::Source;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kd::ui
