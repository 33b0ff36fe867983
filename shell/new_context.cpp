// new_context.cpp - from a FrameEvent to the frame's LayoutContext.
#include "shell/new_context.h"

#include <cmath>

namespace kd::shell {

ui::LayoutContext NewContext(ui::OpList& list, const FrameEvent& e) {
  list.Reset();
  ui::ImagePoint size = e.Size;
  const Insets& in = e.insets;
  // NaN compares unequal to zero and so counts as set.
  if (!(in.Top == 0 && in.Bottom == 0 && in.Left == 0 && in.Right == 0)) {
    // A NaN inset has no pixel value; it moves nothing.
    auto px = [&](float v) {
      return std::isfinite(v) ? ui::Metric::Round(v, e.metric.PxPerDp) : 0;
    };
    int left = px(in.Left), top = px(in.Top);
    list.AddOffset({left, top});
    size.X -= left + px(in.Right);
    size.Y -= top + px(in.Bottom);
  }
  ui::LayoutContext ctx;
  ctx.Constraints = ui::Constraints::Exact(size);
  ctx.Metric = e.metric;
  ctx.Now = e.Now;
  ctx.Source = e.Source;
  ctx.Ops = &list;
  return ctx;
}

}  // namespace kd::shell
