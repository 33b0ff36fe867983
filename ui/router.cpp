// router.cpp - routes queued input to the handlers of the last frame.
//
// [SECTION] The frame's areas
// [SECTION] Pointer
// [SECTION] Keys and focus
// [SECTION] Requests
//
// Areas form a tree by clip scope: an area is the child of the innermost area
// whose clip was still pushed when it was recorded. Within the recording
// order later areas lie above earlier ones.
#include "ui/router.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/op_walk.h"
#include "ui/outline.h"

namespace kd::ui {

namespace {

// A drag farther than this (pixels) belongs to the scroller, not the press.
constexpr float kDragSlop = 8;

// One entry per clip scope that recorded input, an action or a cursor; areas sit in the order they
// were first needed, and that order is the stacking order HitArea searches from the end.
struct Area {
  // Intersecting with the parents' bounds keeps a child that spills outside its scroller from
  // taking input outside it.
  Rect Bounds;       // where it takes input: its clip within its parents'
  Rect Extent;       // its own clip alone, for revealing it
  Affine2D ToLocal;  // window pixels to the area's coordinates
  // Index into the same area list; -1 for an area with no enclosing area.
  int Parent = -1;
  // Only the first tag of each kind per area is kept, so a later handler in the same clip scope
  // never receives pointer or scroll input through hit testing.
  Tag Pointer = nullptr;  // the first handler of the area taking pointer input
  Tag Scroll = nullptr;   // the first taking scrolls
  WindowAction Action = 0;
  bool HasCursor = false;
  ui::Cursor Cursor = Cursor::Default;
};

// A handler lives only while each frame records it; its Events queue fills from Queue and drains
// through Source::Event during the next layout.
struct Handler {
  std::deque<HandlerEvent> Events;
  int Area = -1;
  bool Seen = false;  // recorded in the frame being taken
};

// What a pressed pointer holds from press to release: the handlers found under the press, not
// those under the current position, keep receiving its drags and its release.
struct Grab {
  Tag Pointer = nullptr;
  Tag Scroll = nullptr;
  Point Start;
  bool Scrolling = false;  // the scroller took the drag over
};

// Collects the areas of a frame.
class AreaCollector : public OpVisitor {
 public:
  struct Scope {
    Rect Bounds;
    Rect Extent;
    Affine2D Transform;
    int Area = -1;
  };

  std::vector<Area> Areas;
  std::vector<std::pair<Tag, InputKinds>> Inputs;  // in recording order
  std::vector<int> InputAreas;
  std::vector<std::chrono::steady_clock::time_point> Invalidates;
  std::optional<ops::ClipboardWrite> Write;
  std::vector<Tag> ClipboardReaders;
  ops::TextInputState TextInputWish = ops::TextInputState::Keep;
  std::vector<std::pair<Tag, uint8_t>> Hints;

  // The root scope has unbounded bounds and no transform, so input recorded outside any clip still
  // gets an area that any point hits.
  AreaCollector() { scopes_.push_back({{{-INFINITY, -INFINITY}, {INFINITY, INFINITY}}, {}, -1}); }

  // Each shape kind is reduced to its bounding box in local coordinates, then mapped to window
  // pixels; a missing path gives an empty rect, so nothing inside that clip can be hit.
  void PushClip(const ops::ClipShape& shape, const Affine2D& t) override {
    Rect local = std::visit(
        [](const auto& s) -> Rect {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, ops::ClipRectangle> ||
                        std::is_same_v<T, ops::ClipRoundRect>) {
            return s.Bounds;
          } else if constexpr (std::is_same_v<T, ops::ClipPath>) {
            return s.Path ? FillOutline(*s.Path, {}).Bounds() : Rect{};
          } else {
            if (!s.Path) return Rect{};
            return StrokeOutline(*s.Path, s.Width, {}).Bounds();
          }
        },
        shape);
    Rect extent = t.TransformRect(local);
    // Bounds intersect the enclosing scope's bounds, while Extent keeps the clip's own box for
    // RevealFocus.
    scopes_.push_back({extent.Intersect(scopes_.back().Bounds), extent, t, -1});
  }

  void PopClip() override {
    // The root scope is never popped, so an unbalanced PopClip leaves scopes_.back() valid.
    if (scopes_.size() > 1) scopes_.pop_back();
  }

  void Input(const ops::Input& in) override {
    // Input, Action and Cursor all go through Current, so a scope gets its area only when
    // something in it asks for one.
    int a = Current();
    Area& area = Areas[a];
    // Kinds is a bit set: one input can register as both the pointer and the scroll handler of its
    // area.
    if ((in.Kinds & InputPointer) && area.Pointer == nullptr) area.Pointer = in.Tag;
    if ((in.Kinds & InputScroll) && area.Scroll == nullptr) area.Scroll = in.Tag;
    Inputs.emplace_back(in.Tag, in.Kinds);
    InputAreas.push_back(a);
  }
  void Action(WindowAction action) override { Areas[Current()].Action |= action; }
  void Cursor(ui::Cursor c) override {
    Area& area = Areas[Current()];
    area.HasCursor = true;
    area.Cursor = c;
  }
  void Invalidate(std::chrono::steady_clock::time_point at) override { Invalidates.push_back(at); }
  void ClipboardWrite(const ops::ClipboardWrite& w) override { Write = w; }
  void ClipboardRead(Tag tag) override { ClipboardReaders.push_back(tag); }
  void TextInput(ops::TextInputState s) override {
    // Keep never overwrites a wish, so the last Show or Hide in the frame wins.
    if (s != ops::TextInputState::Keep) TextInputWish = s;
  }
  void InputHint(const ops::InputHint& h) override { Hints.emplace_back(h.Tag, h.Hint); }

 private:
  // The area of the innermost clip scope, made when first needed.
  int Current() {
    Scope& top = scopes_.back();
    if (top.Area >= 0) return top.Area;
    int parent = -1;
    // Starts one below the top and walks down to index 0, so the parent is the nearest enclosing
    // scope that already owns an area; scopes that never made one are skipped.
    for (size_t i = scopes_.size() - 1; i-- > 0;) {
      if (scopes_[i].Area >= 0) {
        parent = scopes_[i].Area;
        break;
      }
    }
    Area area;
    area.Bounds = top.Bounds;
    area.Extent = top.Extent;
    // Stores the inverse so Deliver can map window pixels back into the area's own coordinates.
    area.ToLocal = top.Transform.Invert();
    area.Parent = parent;
    Areas.push_back(area);
    top.Area = int(Areas.size()) - 1;
    return top.Area;
  }

  std::vector<Scope> scopes_;
};

// Half-open test: a point on Max is outside, so with boxes 0..100 and 100..200 the x of 100 hits
// only the second.
bool Touches(const Rect& r, Point p) {
  return p.X >= r.Min.X && p.X < r.Max.X && p.Y >= r.Min.Y && p.Y < r.Max.Y;
}

}  // namespace

// Shared by the window thread's Queue calls and the UI thread's Source reads; the header's frame
// handoff keeps them apart.
struct Router::State {
  std::vector<Area> areas;
  std::map<Tag, Handler> handlers;
  std::vector<Tag> focusOrder;
  std::vector<std::chrono::steady_clock::time_point> invalidates;
  std::optional<ops::ClipboardWrite> clipboardWrite;
  std::vector<Tag> clipboardReaders;
  bool clipboardRequested = false;
  ops::TextInputState textInput = ops::TextInputState::Keep;
  std::map<Tag, uint8_t> hints;

  std::map<PointerID, Grab> grabs;
  Point pointer;
  bool pointerKnown = false;
  Tag hovered = nullptr;
  Tag focused = nullptr;

  // Filters asked for during a layout only take effect once Frame swaps them in, so a filter's
  // first frame only registers it.
  std::vector<KeyFilter> filters;      // taken from the last frame
  std::vector<KeyFilter> nextFilters;  // asked for while laying out
  std::deque<KeyEvent> keys;           // waiting for a filter to take them

  // Set by anything a layout should see: delivered events, hover or focus changes, filtered keys;
  // Frame clears it.
  bool wantFrame = false;

  // [SECTION] The frame's areas

  int HitArea(Point p) const {
    // Searches from the last area, because later areas lie above earlier ones.
    for (int i = int(areas.size()) - 1; i >= 0; --i) {
      if (Touches(areas[i].Bounds, p)) return i;
    }
    return -1;
  }

  // The first pointer and scroll handlers from the hit area up its parents.
  std::pair<Tag, Tag> HandlersAt(Point p) const {
    Tag pointerTag = nullptr, scrollTag = nullptr;
    // Walks up from the hit area only, so siblings beneath an overlay are never reached.
    for (int a = HitArea(p); a >= 0; a = areas[a].Parent) {
      if (pointerTag == nullptr) pointerTag = areas[a].Pointer;
      if (scrollTag == nullptr) scrollTag = areas[a].Scroll;
    }
    return {pointerTag, scrollTag};
  }

  // Events for tags absent from the last frame are dropped; pointer positions are rewritten into
  // the handler's area coordinates on the way.
  void Deliver(Tag tag, HandlerEvent e) {
    auto it = handlers.find(tag);
    if (it == handlers.end()) return;
    if (auto* pe = std::get_if<PointerEvent>(&e); pe && it->second.Area >= 0) {
      pe->Position = areas[it->second.Area].ToLocal.Transform(pe->Position);
    }
    it->second.Events.push_back(std::move(e));
    wantFrame = true;
  }

  void SetHovered(Tag tag) {
    if (tag == hovered) return;
    hovered = tag;
    wantFrame = true;
  }

  // [SECTION] Pointer

  void Pointer(const PointerEvent& e) {
    // A cancel ends every grab at once, whatever pointer it carries, and each grabbing handler
    // gets a Cancel.
    if (e.Kind == PointerKind::Cancel) {
      for (auto& [id, grab] : grabs) {
        PointerEvent c = e;
        c.Kind = PointerKind::Cancel;
        if (grab.Pointer != nullptr) Deliver(grab.Pointer, c);
        if (grab.Scroll != nullptr) Deliver(grab.Scroll, c);
      }
      grabs.clear();
      return;
    }
    pointer = e.Position;
    pointerKnown = true;
    auto [pointerTag, scrollTag] = HandlersAt(e.Position);
    switch (e.Kind) {
      case PointerKind::Press: {
        // The grab freezes the handlers found now; later moves are judged against Start.
        Grab grab{pointerTag, scrollTag, e.Position, false};
        grabs[e.ID] = grab;
        // Pressing anywhere but on the focused handler drops the focus.
        if (focused != nullptr && focused != pointerTag) SetFocus(nullptr);
        if (pointerTag != nullptr) Deliver(pointerTag, e);
        if (scrollTag != nullptr) Deliver(scrollTag, e);
        SetHovered(pointerTag);
        break;
      }
      case PointerKind::Move:
      case PointerKind::Drag: {
        auto it = grabs.find(e.ID);
        if (it == grabs.end()) {
          SetHovered(pointerTag);
          break;
        }
        Grab& grab = it->second;
        PointerEvent d = e;
        d.Kind = PointerKind::Drag;
        // Example: a press at (50,30) then a move to (50,10) travels 20 pixels, over the 8-pixel
        // slop, so the scroller takes the drag; the pointer handler gets a Cancel and is cleared,
        // so the release does not reach it.
        if (!grab.Scrolling && grab.Scroll != nullptr &&
            std::hypot(e.Position.X - grab.Start.X, e.Position.Y - grab.Start.Y) > kDragSlop) {
          grab.Scrolling = true;
          if (grab.Pointer != nullptr) {
            PointerEvent c = e;
            c.Kind = PointerKind::Cancel;
            Deliver(grab.Pointer, c);
            grab.Pointer = nullptr;
          }
        }
        if (grab.Pointer != nullptr) Deliver(grab.Pointer, d);
        if (grab.Scroll != nullptr) Deliver(grab.Scroll, d);
        // A held press keeps its hover only over its own area.
        SetHovered(pointerTag == grab.Pointer ? pointerTag : nullptr);
        break;
      }
      case PointerKind::Release: {
        auto it = grabs.find(e.ID);
        if (it != grabs.end()) {
          // The release goes to the grab's handlers even when the pointer has left their area.
          if (it->second.Pointer != nullptr) Deliver(it->second.Pointer, e);
          if (it->second.Scroll != nullptr) Deliver(it->second.Scroll, e);
          grabs.erase(it);
        }
        SetHovered(pointerTag);
        break;
      }
      case PointerKind::Scroll:
        // Wheel scrolls go to the scroll handler under the pointer, not to any grab.
        if (scrollTag != nullptr) Deliver(scrollTag, e);
        break;
      default:
        break;
    }
  }

  // [SECTION] Keys and focus

  bool Filtered(const KeyEvent& e) const {
    return std::any_of(filters.begin(), filters.end(),
                       [&](const KeyFilter& f) { return f.Matches(e); });
  }

  void Key(const KeyEvent& e) {
    // A filtered key waits in keys for Source::Key; any other key goes to the focused handler
    // only.
    if (Filtered(e)) {
      keys.push_back(e);
      wantFrame = true;
      return;
    }
    if (focused != nullptr) Deliver(focused, e);
  }

  void SetFocus(Tag tag) {
    if (tag == focused) return;
    // The old handler loses focus before the new one gains it, and each gets exactly one
    // FocusEvent.
    if (focused != nullptr) Deliver(focused, FocusEvent{false});
    focused = tag;
    if (focused != nullptr) Deliver(focused, FocusEvent{true});
    wantFrame = true;
  }
};

Router::Router() : state_(std::make_unique<State>()) {}

Router::~Router() = default;

void Router::Queue(const Event& event) {
  State& s = *state_;
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, PointerEvent>) {
          s.Pointer(e);
        } else if constexpr (std::is_same_v<T, KeyEvent>) {
          s.Key(e);
        } else if constexpr (std::is_same_v<T, SystemEvent>) {
          // Only a handler's own filter takes a system key; else the system acts.
          if (s.Filtered(e.Event)) s.Key(e.Event);
        } else if constexpr (std::is_same_v<T, ClipboardDataEvent>) {
          // Every waiting reader gets the same data, and the list is emptied so a second data
          // event reaches nobody.
          for (Tag t : s.clipboardReaders) s.Deliver(t, e);
          s.clipboardReaders.clear();
        }
        // Window focus and input-method edits need a text editor, and this
        // toolkit has none: they are dropped.
      },
      event);
}

void Router::Frame(const OpList& ops) {
  State& s = *state_;
  AreaCollector c;
  // The walk rebuilds everything frame-dependent; the code below reconciles the pointer, focus and
  // grab state kept across frames.
  WalkOps(ops, c);
  s.areas = std::move(c.Areas);
  for (auto& [tag, h] : s.handlers) h.Seen = false;
  s.focusOrder.clear();
  for (size_t i = 0; i < c.Inputs.size(); ++i) {
    auto [tag, kinds] = c.Inputs[i];
    if (tag == nullptr) continue;
    // operator[] creates handlers that are new in this frame; a tag recorded again keeps the area
    // and focus position of its first recording.
    Handler& h = s.handlers[tag];
    if (!h.Seen) {
      h.Seen = true;
      h.Area = c.InputAreas[i];
      if (kinds & InputFocus) s.focusOrder.push_back(tag);
    }
  }
  // Handlers gone from the frame, and events nobody took, are dropped.
  std::erase_if(s.handlers, [](const auto& kv) { return !kv.second.Seen; });
  // Events left unread after the layout are dropped here, since the layout that could take them
  // has already run.
  for (auto& [tag, h] : s.handlers) h.Events.clear();
  // Focus, hover and grabs drop tags that no longer exist, so no later Deliver addresses a
  // vanished handler.
  if (s.focused != nullptr && !s.handlers.contains(s.focused)) s.focused = nullptr;
  if (s.hovered != nullptr && !s.handlers.contains(s.hovered)) s.hovered = nullptr;
  for (auto& [id, grab] : s.grabs) {
    if (grab.Pointer != nullptr && !s.handlers.contains(grab.Pointer)) grab.Pointer = nullptr;
    if (grab.Scroll != nullptr && !s.handlers.contains(grab.Scroll)) grab.Scroll = nullptr;
  }
  // The pointer may lie over something else now that the frame moved.
  if (s.pointerKnown && s.grabs.empty()) s.hovered = s.HandlersAt(s.pointer).first;

  s.filters = std::move(s.nextFilters);
  s.nextFilters.clear();
  // Keys no filter took during the layout are discarded with the old filters.
  s.keys.clear();
  s.invalidates = std::move(c.Invalidates);
  // A write is only replaced, never cleared, here; it stays until TakeClipboardWrite.
  if (c.Write) s.clipboardWrite = std::move(c.Write);
  if (!c.ClipboardReaders.empty()) {
    s.clipboardRequested = true;
    s.clipboardReaders = std::move(c.ClipboardReaders);
  }
  if (c.TextInputWish != ops::TextInputState::Keep) s.textInput = c.TextInputWish;
  s.hints.clear();
  for (auto [tag, hint] : c.Hints) s.hints[tag] = hint;
  s.wantFrame = false;
}

std::optional<std::chrono::steady_clock::time_point> Router::WakeupTime() const {
  const State& s = *state_;
  // The zero time point lies in the past, so a waiting shell draws at once.
  if (s.wantFrame || !s.keys.empty()) return std::chrono::steady_clock::time_point{};
  if (s.invalidates.empty()) return std::nullopt;
  return *std::min_element(s.invalidates.begin(), s.invalidates.end());
}

void Router::MoveFocus(FocusDirection direction) {
  State& s = *state_;
  const auto& order = s.focusOrder;
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), s.focused);
  int n = int(order.size());
  int i;
  if (it == order.end()) {
    i = direction == FocusDirection::Forward ? 0 : n - 1;
  } else {
    int cur = int(it - order.begin());
    // Wraps at both ends: with three entries, forward from index 2 gives 0 and backward from 0
    // gives (0+3-1)%3 = 2; with no focus, forward starts at the first entry and backward at the
    // last.
    i = direction == FocusDirection::Forward ? (cur + 1) % n : (cur + n - 1) % n;
  }
  s.SetFocus(order[i]);
}

void Router::RevealFocus(const Rect& viewport) {
  State& s = *state_;
  auto it = s.handlers.find(s.focused);
  if (it == s.handlers.end() || it->second.Area < 0) return;
  const Rect b = s.areas[it->second.Area].Extent;
  Point delta;
  // Example: viewport 0..100 and a row extent of 100..120 give Max overflow 20 and Min distance
  // 100; the smaller, 20, scrolls the row just into view without pushing its start out.
  if (b.Min.X < viewport.Min.X)
    delta.X = b.Min.X - viewport.Min.X;
  else if (b.Max.X > viewport.Max.X)
    delta.X = std::min(b.Max.X - viewport.Max.X, b.Min.X - viewport.Min.X);
  if (b.Min.Y < viewport.Min.Y)
    delta.Y = b.Min.Y - viewport.Min.Y;
  else if (b.Max.Y > viewport.Max.Y)
    delta.Y = std::min(b.Max.Y - viewport.Max.Y, b.Min.Y - viewport.Min.Y);
  // Nothing is sent when the extent already fits.
  if (delta == Point{}) return;
  // Only the nearest enclosing area with a scroll handler gets the scroll; the focused area's own
  // handler is skipped.
  for (int a = s.areas[it->second.Area].Parent; a >= 0; a = s.areas[a].Parent) {
    if (s.areas[a].Scroll != nullptr) {
      PointerEvent e;
      e.Kind = PointerKind::Scroll;
      e.Position = b.Min;
      e.Scroll = delta;
      s.Deliver(s.areas[a].Scroll, e);
      return;
    }
  }
}

Cursor Router::Cursor() const {
  const State& s = *state_;
  if (!s.pointerKnown) return Cursor::Default;
  // The innermost area under the pointer that set a cursor decides; none gives Default.
  for (int a = s.HitArea(s.pointer); a >= 0; a = s.areas[a].Parent) {
    if (s.areas[a].HasCursor) return s.areas[a].Cursor;
  }
  return Cursor::Default;
}

std::optional<WindowAction> Router::ActionAt(Point p) const {
  const State& s = *state_;
  // Areas without handlers pass the question to the area they lie in; a
  // handler's area answers for itself.
  for (int a = s.HitArea(p); a >= 0; a = s.areas[a].Parent) {
    if (s.areas[a].Action != 0) return s.areas[a].Action;
    // A handler's area stops the search, so a button in a move bar answers none instead of the
    // bar's action.
    if (s.areas[a].Pointer != nullptr) return std::nullopt;
  }
  return std::nullopt;
}

// [SECTION] Requests

ops::TextInputState Router::TakeTextInputState() {
  return std::exchange(state_->textInput, ops::TextInputState::Keep);
}

uint8_t Router::InputHint() const {
  auto it = state_->hints.find(state_->focused);
  return it == state_->hints.end() ? 0 : it->second;
}

std::optional<ops::ClipboardWrite> Router::TakeClipboardWrite() {
  return std::exchange(state_->clipboardWrite, std::nullopt);
}

bool Router::TakeClipboardRequest() {
  bool requested = std::exchange(state_->clipboardRequested, false);
  // The flag is cleared even when every reader was already served by a data event.
  return requested && !state_->clipboardReaders.empty();
}

// Always empty: this router tracks no editor.
EditorState Router::EditorState() const { return {}; }

// The Source's side.

std::optional<HandlerEvent> Source::Event(Tag tag) const {
  if (!Enabled()) return std::nullopt;
  auto& handlers = router_->state_->handlers;
  auto it = handlers.find(tag);
  if (it == handlers.end() || it->second.Events.empty()) return std::nullopt;
  // One event per call, oldest first, so a layout loops until none is left.
  HandlerEvent e = std::move(it->second.Events.front());
  it->second.Events.pop_front();
  return e;
}

std::optional<KeyEvent> Source::Key(const KeyFilter& filter) const {
  if (!Enabled()) return std::nullopt;
  auto& s = *router_->state_;
  // Filters are deduplicated on name and both modifier sets, so asking every frame registers each
  // filter once.
  bool known = std::any_of(s.nextFilters.begin(), s.nextFilters.end(), [&](const KeyFilter& f) {
    return f.Name == filter.Name && f.Required == filter.Required && f.Optional == filter.Optional;
  });
  if (!known) s.nextFilters.push_back(filter);
  // Takes the first queued key this filter matches and leaves the rest for other filters.
  for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
    if (filter.Matches(*it)) {
      KeyEvent e = std::move(*it);
      s.keys.erase(it);
      return e;
    }
  }
  return std::nullopt;
}

bool Source::Focused(Tag tag) const {
  return Enabled() && tag != nullptr && router_->state_->focused == tag;
}

void Source::Focus(Tag tag) const {
  if (Enabled()) router_->state_->SetFocus(tag);
}

bool Source::Hovered(Tag tag) const {
  return Enabled() && tag != nullptr && router_->state_->hovered == tag;
}

}  // namespace kd::ui
