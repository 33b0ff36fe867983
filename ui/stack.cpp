// stack.cpp - children drawn over each other.
#include "ui/stack.h"

#include <algorithm>

#include "ui/layout_parts.h"

namespace kd::ui {

Dimensions Stack::Layout(LayoutContext ctx, const std::vector<StackChild>& children) const {
  std::vector<Laid> laid(children.size());
  ImagePoint maxSize;
  // Stacked children first, with no minimum; then the expanded ones, each
  // with the largest size so far as its minimum.
  for (const bool expanded : {false, true}) {
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i].Expanded != expanded) continue;
      LayoutContext c = ctx;
      c.Constraints.Min = expanded ? ctx.Constraints.Constrain(maxSize) : ImagePoint{};
      laid[i] = RecordChild(*ctx.Ops, [&] { return children[i].Widget(c); });
      maxSize.X = std::max(maxSize.X, laid[i].Dims.Size.X);
      maxSize.Y = std::max(maxSize.Y, laid[i].Dims.Size.Y);
    }
  }
  maxSize = ctx.Constraints.Constrain(maxSize);

  int baseline = 0;
  for (size_t i = 0; i < laid.size(); ++i) {
    const ImagePoint p = PlaceIn(Alignment, laid[i].Dims.Size, maxSize);
    StackGuard offset = ctx.Ops->PushOffset(p);
    laid[i].Call.Add(*ctx.Ops);
    offset.Pop();
    if (i == 0) baseline = laid[i].Dims.Baseline + maxSize.Y - laid[i].Dims.Size.Y - p.Y;
  }
  return {maxSize, baseline};
}

}  // namespace kd::ui
