// draw.cpp - the small painting operations of the screens.
#include "kdconverter/draw.h"

namespace kd::app {

void fill(const ui::LayoutContext& ctx, ui::Color color) {
  ctx.Ops->SetColor(color);
  ctx.Ops->Paint();
}

void drawRect(const ui::LayoutContext& ctx, ui::Color color, int w, int h) {
  // Both sides must be positive before any clip is pushed, so an empty or negative box adds no ops
  // at all; the EmptyBoxesDrawNothing test relies on this.
  if (w <= 0 || h <= 0) return;
  // The guard pops this clip when the function returns, so the fill is bounded by the box and
  // later painting is not.
  ui::StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, {w, h}});
  fill(ctx, color);
}

void fillRoundRect(const ui::LayoutContext& ctx, int w, int h, float r, ui::Color color) {
  if (w <= 0 || h <= 0) return;
  ui::StackGuard clip = ctx.Ops->PushClipRoundRect({{0, 0}, {float(w), float(h)}}, r);
  fill(ctx, color);
}

void drawCross(const ui::LayoutContext& ctx, ui::Color color, int w, int h) {
  // Dp's result is turned into a float, so the width and inset are the pixel amounts Dp gives; at
  // scale 1 the test sees the lines start two pixels inside.
  const float s = float(ctx.Dp(1.6));
  const float i = float(ctx.Dp(1.5));
  ui::Path path;
  path.MoveTo({i, i});
  path.LineTo({float(w) - i, float(h) - i});
  // A second MoveTo starts a separate segment, so the stroke is two crossing lines rather than one
  // connected path.
  path.MoveTo({float(w) - i, i});
  path.LineTo({i, float(h) - i});
  ui::StackGuard clip = ctx.Ops->PushClipStroke(std::move(path), s);
  fill(ctx, color);
}

ui::Dimensions borderedPanel(ui::LayoutContext ctx, int w, float r, ui::Color border,
                             ui::Color surface, const ui::Widget& body) {
  ctx.Constraints.Min.X = ctx.Constraints.Max.X = w;
  // The panel's height is the body's, so the body is recorded first and
  // replayed above the panel.
  auto macro = ctx.Ops->Record();
  const ui::Dimensions size = body(ctx);
  ui::CallOp content = macro.Stop();
  const int h = size.Size.Y;
  // Order matters: the border box goes first, then the surface 1 px in and 2 px smaller, then the
  // content on top. For w = 100, h = 40, r = 6, that is a 100x40 box of radius 6 and a 98x38 box
  // of radius 5 at (1, 1).
  fillRoundRect(ctx, w, h, r, border);
  ui::StackGuard inner = ctx.Ops->PushOffset({1, 1});
  fillRoundRect(ctx, w - 2, h - 2, r - 1, surface);
  // The content is replayed under the (1, 1) offset, which `inner` pops on return.
  content.Add(*ctx.Ops);
  return size;
}

}  // namespace kd::app
