// layout.cpp - constraints, direction, spacer and inset.
#include "ui/layout.h"

#include <algorithm>

#include "ui/layout_parts.h"

namespace kd::ui {

ImagePoint Constraints::Constrain(ImagePoint size) const {
  // The max is taken before the min, so where Min exceeds Max the result is Max: size 5 with Min
  // 10 and Max 8 gives 8.
  size.X = std::min(std::max(size.X, Min.X), Max.X);
  size.Y = std::min(std::max(size.Y, Min.Y), Max.Y);
  return size;
}

Dimensions LayoutDirection(Direction d, LayoutContext ctx, const Widget& w) {
  Constraints cs = ctx.Constraints;
  // The child is laid out with a zero minimum so it reports its natural size, while cs keeps the
  // original minimum that sets the area it is placed in.
  ctx.Constraints.Min = {};
  // The child's ops are recorded rather than drawn, because its offset depends on the size it
  // returns.
  const Laid child = RecordChild(*ctx.Ops, [&] { return w(ctx); });
  const Dimensions& dims = child.Dims;
  ImagePoint size{std::max(dims.Size.X, cs.Min.X), std::max(dims.Size.Y, cs.Min.Y)};
  ImagePoint p = PlaceIn(d, dims.Size, size);
  {
    StackGuard offset = ctx.Ops->PushOffset(p);
    child.Call.Add(*ctx.Ops);
  }
  // The child's bottom lies size.Y - p.Y - dims.Size.Y above the area's bottom, added to its own
  // baseline: a 10 px child with baseline 0 centred in 40 px sits at p.Y 15, giving 0 + 40 - 10 -
  // 15 = 15.
  return {size, dims.Baseline + size.Y - dims.Size.Y - p.Y};
}

Dimensions Spacer::Layout(LayoutContext ctx) const {
  return {ctx.Constraints.Constrain({ctx.Dp(Width), ctx.Dp(Height)}), 0};
}

Dimensions Inset::Layout(LayoutContext ctx, const Widget& w) const {
  int top = ctx.Dp(Top), bottom = ctx.Dp(Bottom), left = ctx.Dp(Left), right = ctx.Dp(Right);
  Constraints cs = ctx.Constraints;
  cs.Max.X = std::max(0, cs.Max.X - left - right);
  cs.Max.Y = std::max(0, cs.Max.Y - top - bottom);
  // The minimum shrinks by the insets too, then is cut to the new maximum so that Min never
  // exceeds Max.
  cs.Min.X = std::min(std::max(0, cs.Min.X - left - right), cs.Max.X);
  cs.Min.Y = std::min(std::max(0, cs.Min.Y - top - bottom), cs.Max.Y);
  ctx.Constraints = cs;
  StackGuard offset = ctx.Ops->PushOffset({left, top});
  Dimensions dims = w(ctx);
  // Popped before returning so later siblings are not shifted by this inset.
  offset.Pop();
  return {{dims.Size.X + left + right, dims.Size.Y + top + bottom}, dims.Baseline + bottom};
}

}  // namespace kd::ui
