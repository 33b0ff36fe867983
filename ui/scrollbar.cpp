// scrollbar.cpp - a list with the standard scroll bar along its end.
#include "ui/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace kd::ui {

// Wraps the caller's list by pointer, so the List must outlive the returned style. Sizes and
// alphas keep their ScrollbarStyle defaults, and only the indicator colour comes from the theme's
// foreground.
ListStyle MakeList(const Theme& theme, List& list) {
  ListStyle style{&list, {}};
  style.Scrollbar.Color = theme.Palette.Fg;
  return style;
}

// Handles indicator drags before the list lays out, so a drag's scroll takes effect in this frame.
// It then lays the list out without the strip, registers wheel input over the strip, and paints
// the indicator only when the content is longer than the view.
Dimensions ListStyle::Layout(LayoutContext ctx, int count, const ListElement& element) const {
  List& list = *State;
  const bool vertical = list.Axis == Axis::Vertical;
  const int strip = ctx.Dp(Scrollbar.Width);
  const int indicatorWidth = ctx.Dp(Scrollbar.IndicatorWidth);
  const int margin = ctx.Dp(Scrollbar.Margin);

  // The indicator's drag moves the list by the same share of its length.
  while (auto ev = ctx.Source.Event(list.IndicatorTag())) {
    // Events on the indicator tag that are not pointer events are skipped.
    auto* p = std::get_if<PointerEvent>(&*ev);
    if (p == nullptr) continue;
    const float at = vertical ? p->Position.Y : p->Position.X;
    if (p->Kind == PointerKind::Press) {
      list.indicatorDragging_ = true;
      list.indicatorLast_ = at;
    } else if (p->Kind == PointerKind::Drag && list.indicatorDragging_) {
      const ListPosition& pos = list.Position;
      // Pointer travel is scaled by content length over track length. For example, with Length
      // 1000, Visible 200 and a 2 px margin, the track is 196 and the scale is about 5.1, so a 10
      // px drag scrolls 51. The max with 1 keeps the divisor nonzero.
      const int track = std::max(1, pos.Visible - 2 * margin);
      const double scale = double(pos.Length) / double(track);
      list.ScrollBy(int(std::lround((at - list.indicatorLast_) * scale)));
      // Each drag event applies only the movement since the previous event.
      list.indicatorLast_ = at;
    } else if (p->Kind == PointerKind::Release || p->Kind == PointerKind::Cancel) {
      list.indicatorDragging_ = false;
    }
  }

  LayoutContext inner = ctx;
  if (vertical) {
    // The strip comes off the cross axis. Max is clamped at zero, and Min is lowered so it never
    // exceeds Max.
    inner.Constraints.Max.X = std::max(0, ctx.Constraints.Max.X - strip);
    inner.Constraints.Min.X = std::min(inner.Constraints.Min.X, inner.Constraints.Max.X);
  } else {
    inner.Constraints.Max.Y = std::max(0, ctx.Constraints.Max.Y - strip);
    inner.Constraints.Min.Y = std::min(inner.Constraints.Min.Y, inner.Constraints.Max.Y);
  }
  Dimensions dims = list.Layout(inner, count, element);
  // Adding the strip back restores the full cross-axis size, kept within the caller's constraints.
  const ImagePoint size =
      ctx.Constraints.Constrain(vertical ? ImagePoint{dims.Size.X + strip, dims.Size.Y}
                                         : ImagePoint{dims.Size.X, dims.Size.Y + strip});

  const ListPosition& pos = list.Position;
  // The strip and the indicator start where the list's cross-axis extent ends.
  const int listEnd = vertical ? dims.Size.X : dims.Size.Y;
  // The strip scrolls with the wheel like the list.
  {
    ImageRect stripRect = vertical ? ImageRect{{listEnd, 0}, {size.X, size.Y}}
                                   : ImageRect{{0, listEnd}, {size.X, size.Y}};
    // The clip limits the scroll handler to the strip, and the guard pops it when the block ends.
    StackGuard clip = ctx.Ops->PushClipRect(stripRect);
    ctx.Ops->AddInput(list.ScrollTag(), InputScroll);
  }
  // Both conditions together make Length positive for the ratio below.
  if (pos.Length > pos.Visible && pos.Visible > 0) {
    const int track = std::max(0, pos.Visible - 2 * margin);
    // Indicator length is track × Visible / Length, raised to MinLength but never beyond the
    // track. For example, 196 × 200 / 1000 = 39.
    const int length =
        std::min(track, std::max(ctx.Dp(Scrollbar.MinLength),
                                 int(std::lround(double(track) * pos.Visible / pos.Length))));
    const int range = std::max(1, pos.Length - pos.Visible);
    // Range has a floor of 1, and clamping keeps an out-of-range Start from pushing the indicator
    // off the track. For example, Start 400 over range 800 gives 0.5, so start = 2 + lround(157 ×
    // 0.5) = 81.
    const double fraction = std::clamp(double(pos.Start()) / range, 0.0, 1.0);
    const int start = margin + int(std::lround((track - length) * fraction));
    // Centres the indicator across the strip. For example, (10 − 6) / 2 = 2 at one pixel per dp.
    const int across = listEnd + (strip - indicatorWidth) / 2;
    const Rect r = vertical ? Rect{{float(across), float(start)},
                                   {float(across + indicatorWidth), float(start + length)}}
                            : Rect{{float(start), float(across)},
                                   {float(start + length), float(across + indicatorWidth)}};
    // The highlight stays on during a drag even after the pointer leaves the indicator.
    const bool hovered = ctx.Source.Hovered(list.IndicatorTag()) || list.indicatorDragging_;
    {
      // Pointer input covers the indicator's integer bounds. This clip is popped before the
      // rounded clip used for painting.
      StackGuard area =
          ctx.Ops->PushClipRect({{int(r.Min.X), int(r.Min.Y)}, {int(r.Max.X), int(r.Max.Y)}});
      ctx.Ops->AddInput(list.IndicatorTag(), InputPointer);
    }
    StackGuard clip = ctx.Ops->PushClipRoundRect(r, float(ctx.Dp(Scrollbar.CornerRadius)));
    ctx.Ops->SetColor(
        WithAlpha(Scrollbar.Color, hovered ? Scrollbar.HoverAlpha : Scrollbar.IndicatorAlpha));
    ctx.Ops->Paint();
  }
  // The baseline is passed through from the list unchanged.
  return {size, dims.Baseline};
}

}  // namespace kd::ui
