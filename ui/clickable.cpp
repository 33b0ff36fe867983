// clickable.cpp - the state of one clickable area.
#include "ui/clickable.h"

#include <variant>

namespace kd::ui {

namespace {

// Presses kept for feedback; older ones have long faded.
constexpr size_t kMaxHistory = 8;
constexpr auto kHistoryLife = std::chrono::seconds(2);

}  // namespace

// The state sits behind a pointer, so its address does not change when the Clickable moves; Tag()
// hands out that address.
struct Clickable::State {
  ImagePoint size;
  bool hovered = false;
  bool focused = false;
  bool pressed = false;
  int clicks = 0;
  std::deque<Press> history;
};

Clickable::Clickable() : state_(std::make_unique<State>()) {}
Clickable::~Clickable() = default;
Clickable::Clickable(Clickable&&) noexcept = default;
Clickable& Clickable::operator=(Clickable&&) noexcept = default;

void Clickable::Update(LayoutContext& ctx) {
  State& s = *state_;
  const ui::Tag tag = Tag();
  s.hovered = ctx.Source.Hovered(tag);
  s.focused = ctx.Source.Focused(tag);
  // Every event queued for this tag is drained, in order.
  while (auto ev = ctx.Source.Event(tag)) {
    if (auto* p = std::get_if<PointerEvent>(&*ev)) {
      switch (p->Kind) {
        case PointerKind::Press:
          // Other mouse buttons do not click; a press that names no button does.
          if (p->Source == PointerSource::Mouse && p->Buttons != 0 &&
              !(p->Buttons & ButtonPrimary)) {
            break;
          }
          s.pressed = true;
          // A zero End marks the press as still held.
          s.history.push_back({p->Position, ctx.Now, {}, false});
          break;
        case PointerKind::Release:
          // A release or cancel without a press of ours is ignored.
          if (!s.pressed) break;
          s.pressed = false;
          if (!s.history.empty()) s.history.back().End = ctx.Now;
          // The release counts as a click only inside the size from the last Layout; until the
          // first layout that size is zero, so no release counts.
          if (p->Position.X >= 0 && p->Position.Y >= 0 && p->Position.X < float(s.size.X) &&
              p->Position.Y < float(s.size.Y)) {
            ++s.clicks;
          } else if (!s.history.empty()) {
            // A release outside the area ends the ripple as a cancelled press.
            s.history.back().Cancelled = true;
          }
          break;
        case PointerKind::Cancel:
          if (!s.pressed) break;
          s.pressed = false;
          if (!s.history.empty()) {
            s.history.back().End = ctx.Now;
            s.history.back().Cancelled = true;
          }
          break;
        default:
          break;
      }
    } else if (auto* k = std::get_if<KeyEvent>(&*ev)) {
      // The focused clickable answers Enter and Space like a click.
      if (k->State == KeyState::Release && k->Modifiers == 0 &&
          (k->Name == "⏎" || k->Name == "Space")) {
        // Key clicks add to the count without any press, so they draw no ripple.
        ++s.clicks;
      }
    } else if (auto* f = std::get_if<FocusEvent>(&*ev)) {
      s.focused = f->Focus;
    }
  }
  using Clock = std::chrono::steady_clock;
  // Keeps at most 8 presses and drops ended ones older than 2 s; only the front is checked, so a
  // held press stops older ones behind it from being dropped.
  while (s.history.size() > kMaxHistory ||
         (!s.history.empty() && s.history.front().End != Clock::time_point{} &&
          ctx.Now - s.history.front().End > kHistoryLife)) {
    s.history.pop_front();
  }
}

bool Clickable::Clicked(LayoutContext& ctx) {
  Update(ctx);
  // Several clicks in one frame are handed out one per call.
  if (state_->clicks == 0) return false;
  --state_->clicks;
  return true;
}

bool Clickable::Hovered() const { return state_->hovered; }
bool Clickable::Pressed() const { return state_->pressed; }
bool Clickable::Focused() const { return state_->focused; }
const std::deque<Press>& Clickable::History() const { return state_->history; }
Tag Clickable::Tag() const { return state_.get(); }

Dimensions Clickable::Layout(LayoutContext ctx, const Widget& w) {
  Update(ctx);
  // The content is recorded first, so the input area is added before it and clickables nested in
  // it come after.
  auto macro = ctx.Ops->Record();
  Dimensions dims = w(ctx);
  CallOp content = macro.Stop();
  state_->size = dims.Size;
  {
    // The clip makes the content's size the hit area; its guard ends before the content is
    // replayed, so the content is not clipped.
    StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, dims.Size});
    ctx.Ops->AddInput(Tag(), InputPointer | InputFocus);
    ctx.Ops->AddCursor(Cursor::Pointer);
  }
  content.Add(*ctx.Ops);
  return dims;
}

}  // namespace kd::ui
