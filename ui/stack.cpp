// stack.cpp - children drawn over each other.
#include "ui/stack.h"

#include <algorithm>

namespace kd::ui {

Dimensions Stack::Layout(LayoutContext ctx, const std::vector<StackChild>& children) const {
  struct Laid {
    CallOp Call;
    Dimensions Dims;
  };
  std::vector<Laid> laid(children.size());
  ImagePoint maxSize;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].Expanded) continue;
    LayoutContext c = ctx;
    c.Constraints.Min = {};
    auto macro = ctx.Ops->Record();
    laid[i].Dims = children[i].Widget(c);
    laid[i].Call = macro.Stop();
    maxSize.X = std::max(maxSize.X, laid[i].Dims.Size.X);
    maxSize.Y = std::max(maxSize.Y, laid[i].Dims.Size.Y);
  }
  for (size_t i = 0; i < children.size(); ++i) {
    if (!children[i].Expanded) continue;
    LayoutContext c = ctx;
    c.Constraints.Min = ctx.Constraints.Constrain(maxSize);
    auto macro = ctx.Ops->Record();
    laid[i].Dims = children[i].Widget(c);
    laid[i].Call = macro.Stop();
    maxSize.X = std::max(maxSize.X, laid[i].Dims.Size.X);
    maxSize.Y = std::max(maxSize.Y, laid[i].Dims.Size.Y);
  }
  maxSize = ctx.Constraints.Constrain(maxSize);

  int baseline = 0;
  for (size_t i = 0; i < laid.size(); ++i) {
    ImagePoint free = maxSize - laid[i].Dims.Size;
    ImagePoint p;
    switch (Alignment) {
      case Direction::NW:
        break;
      case Direction::N:
        p = {free.X / 2, 0};
        break;
      case Direction::NE:
        p = {free.X, 0};
        break;
      case Direction::E:
        p = {free.X, free.Y / 2};
        break;
      case Direction::SE:
        p = free;
        break;
      case Direction::S:
        p = {free.X / 2, free.Y};
        break;
      case Direction::SW:
        p = {0, free.Y};
        break;
      case Direction::W:
        p = {0, free.Y / 2};
        break;
      case Direction::Center:
        p = {free.X / 2, free.Y / 2};
        break;
    }
    StackGuard offset = ctx.Ops->PushOffset(p);
    laid[i].Call.Add(*ctx.Ops);
    offset.Pop();
    if (i == 0) baseline = laid[i].Dims.Baseline + maxSize.Y - laid[i].Dims.Size.Y - p.Y;
  }
  return {maxSize, baseline};
}

}  // namespace kd::ui
