// list.cpp - a scrolling list of elements over a kept scroll state.
#include "ui/list.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

#include "ui/layout_parts.h"

namespace kd::ui {

namespace {

// Children may grow this far along the axis, so their main-axis length is in effect unbounded.
constexpr int kUnbounded = 1 << 24;
// A drag must move more than this from its press before it scrolls.
constexpr float kDragSlop = 8;  // pixels, as the router's

}  // namespace

// Accumulated until the next Layout, which applies it and clears it.
void List::ScrollBy(int distance) { pendingScroll_ += distance; }

// Offset from element 0 is walked forward at layout using actual element lengths, not the
// estimate, and any pending scroll is dropped.
void List::ScrollTo(int start) {
  Position.First = 0;
  Position.Offset = start;
  pendingScroll_ = 0;
}

void List::Update(LayoutContext& ctx) {
  // Drains every event queued for the scroll tag this frame; events other than pointer events are
  // skipped.
  while (auto ev = ctx.Source.Event(ScrollTag())) {
    auto* p = std::get_if<PointerEvent>(&*ev);
    if (p == nullptr) continue;
    const float at = Main(Axis, p->Position);
    switch (p->Kind) {
      case PointerKind::Scroll:
        pendingScroll_ += int(std::lround(Main(Axis, p->Scroll)));
        break;
      case PointerKind::Press:
        dragging_ = true;
        dragMoved_ = false;
        dragStart_ = dragLast_ = at;
        break;
      case PointerKind::Drag:
        if (!dragging_) break;
        // The first scroll after crossing the slop counts from the press point, so it includes the
        // slop distance; moving 5 px toward the start scrolls 5 px forward.
        if (!dragMoved_ && std::fabs(at - dragStart_) > kDragSlop) dragMoved_ = true;
        if (dragMoved_) {
          pendingScroll_ += int(std::lround(dragLast_ - at));
          dragLast_ = at;
        }
        break;
      case PointerKind::Release:
      case PointerKind::Cancel:
        // dragMoved_ is left as is; the next press resets it.
        dragging_ = false;
        break;
      default:
        break;
    }
  }
}

Dimensions List::Layout(LayoutContext ctx, int count, const ListElement& element) {
  Update(ctx);
  const int view = Main(Axis, ctx.Constraints.Max);
  count = std::max(0, count);

  // Caches each element's recording for this frame, so an element is laid out at most once
  // although size() is asked several times; recorded elements that are never drawn stay as skipped
  // macros.
  std::map<int, Laid> laid;
  LayoutContext child = ctx;
  child.Constraints = {AxisPoint(Axis, 0, Cross(Axis, ctx.Constraints.Min)),
                       AxisPoint(Axis, kUnbounded, Cross(Axis, ctx.Constraints.Max))};
  auto size = [&](int i) -> int {
    auto it = laid.find(i);
    if (it == laid.end()) {
      it = laid.emplace(i, RecordChild(*ctx.Ops, [&] { return element(child, i); })).first;
    }
    return Main(Axis, it->second.Dims.Size);
  };

  // First is clamped in case the count shrank since the last frame.
  int first = std::clamp(Position.First, 0, std::max(0, count - 1));
  int offset = Position.Offset + pendingScroll_;
  pendingScroll_ = 0;
  // Walks back through earlier elements while the offset is negative, and stops at 0 at the list
  // start: first 3 and offset -30 with element 2 of 50 px give first 2 and offset 20.
  auto settleBack = [&] {
    while (offset < 0 && first > 0) offset += size(--first);
    if (offset < 0 || count == 0) offset = 0;
  };
  // After settling back, the loop below advances First past each element the offset fully covers,
  // stopping at the last element.
  settleBack();
  while (first < count - 1 && offset >= size(first)) offset -= size(first++);
  // Keep the end of the last element at the end of the view.
  int end = -offset, last = first;
  while (last < count && end < view) end += size(last++);
  // When the list ends short of the view, the offset drops by the gap: ending 30 px early with a
  // 100 px view pulls everything back 30 px, and settleBack stops at the start if the whole list
  // is shorter.
  if (last == count && end < view) {
    offset -= view - end;
    settleBack();
  }

  // pos is where the next element starts, relative to the view's start.
  int pos = -offset, drawn = 0, crossMax = Cross(Axis, ctx.Constraints.Min);
  {
    StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, ctx.Constraints.Max});
    ctx.Ops->AddInput(ScrollTag(), InputScroll);
    auto draw = [&](int i, int at) {
      // Asking the size lays the element out if needed, so that laid.at finds it.
      size(i);
      const Laid& l = laid.at(i);
      StackGuard offset = ctx.Ops->PushOffset(AxisPoint(Axis, at, 0));
      l.Call.Add(*ctx.Ops);
    };
    // One element beyond each end of the view is drawn under the clip, so
    // that the keyboard focus can move onto it and reveal it.
    if (first > 0) draw(first - 1, -offset - size(first - 1));
    int i = first;
    for (; i < count && pos < view; ++i) {
      draw(i, pos);
      // The cross size is taken only from elements inside the view, not from the two drawn beyond
      // it.
      crossMax = std::max(crossMax, Cross(Axis, laid.at(i).Dims.Size));
      pos += size(i);
      ++drawn;
    }
    if (i < count) draw(i, pos);
  }

  // Unseen elements are taken to be as long as the seen ones on average.
  long total = 0;
  // The average covers every element laid out this frame, including the ones passed while settling
  // and the two beyond the view.
  for (const auto& [i, l] : laid) total += Main(Axis, l.Dims.Size);
  const double average = laid.empty() ? 0.0 : double(total) / double(laid.size());
  int before = 0;
  for (int i = 0; i < first; ++i) {
    auto it = laid.find(i);
    before += it != laid.end() ? Main(Axis, it->second.Dims.Size) : int(std::lround(average));
  }
  Position.First = first;
  Position.Offset = offset;
  Position.Count = drawn;
  Position.Visible = view;
  Position.startBefore = before;
  Position.Length = int(std::lround(average * count));
  // A list shorter than the view reports its own length, never more than the view.
  const int mainSize = std::min(view, std::max(0, pos));
  ImagePoint sz = ctx.Constraints.Constrain(AxisPoint(Axis, mainSize, crossMax));
  return {sz, 0};
}

}  // namespace kd::ui
