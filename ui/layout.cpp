// layout.cpp - constraints, direction, spacer and inset.
#include "ui/layout.h"

#include <algorithm>

namespace kd::ui {

ImagePoint Constraints::Constrain(ImagePoint size) const {
  size.X = std::min(std::max(size.X, Min.X), Max.X);
  size.Y = std::min(std::max(size.Y, Min.Y), Max.Y);
  return size;
}

namespace {

ImagePoint Position(Direction d, ImagePoint widget, ImagePoint bounds) {
  ImagePoint free = bounds - widget;
  switch (d) {
    case Direction::NW:
      return {0, 0};
    case Direction::N:
      return {free.X / 2, 0};
    case Direction::NE:
      return {free.X, 0};
    case Direction::E:
      return {free.X, free.Y / 2};
    case Direction::SE:
      return free;
    case Direction::S:
      return {free.X / 2, free.Y};
    case Direction::SW:
      return {0, free.Y};
    case Direction::W:
      return {0, free.Y / 2};
    case Direction::Center:
      return {free.X / 2, free.Y / 2};
  }
  return {};
}

}  // namespace

Dimensions LayoutDirection(Direction d, LayoutContext ctx, const Widget& w) {
  Constraints cs = ctx.Constraints;
  ctx.Constraints.Min = {};
  auto macro = ctx.Ops->Record();
  Dimensions dims = w(ctx);
  CallOp call = macro.Stop();
  ImagePoint size{std::max(dims.Size.X, cs.Min.X), std::max(dims.Size.Y, cs.Min.Y)};
  ImagePoint p = Position(d, dims.Size, size);
  {
    StackGuard offset = ctx.Ops->PushOffset(p);
    call.Add(*ctx.Ops);
  }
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
  cs.Min.X = std::min(std::max(0, cs.Min.X - left - right), cs.Max.X);
  cs.Min.Y = std::min(std::max(0, cs.Min.Y - top - bottom), cs.Max.Y);
  ctx.Constraints = cs;
  StackGuard offset = ctx.Ops->PushOffset({left, top});
  Dimensions dims = w(ctx);
  offset.Pop();
  return {{dims.Size.X + left + right, dims.Size.Y + top + bottom}, dims.Baseline + bottom};
}

}  // namespace kd::ui
