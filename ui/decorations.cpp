// decorations.cpp - a ready-made window title bar.
#include "ui/decorations.h"

#include <vector>

#include "ui/button.h"
#include "ui/flex.h"
#include "ui/label.h"

namespace kd::ui {

namespace {

// Sizes in dp, turned into pixels with `Dp` at draw time.
constexpr float kButtonWidth = 40;  // dp
constexpr float kGlyphSize = 10;    // dp
constexpr float kStroke = 1;        // dp

// The glyph's square, centred in the button.
void DrawCentredGlyph(LayoutContext& ctx, WindowGlyph glyph, ImagePoint box, Color color) {
  const float s = float(ctx.Dp(kGlyphSize));
  // Flooring puts the glyph on whole pixels; for a 40 by 32 pixel box and a 10 pixel glyph, the
  // square starts at (15, 11).
  const float x0 = std::floor((float(box.X) - s) / 2), y0 = std::floor((float(box.Y) - s) / 2);
  // The stroke is never thinner than one pixel.
  DrawWindowGlyph(ctx, glyph, {{x0, y0}, {x0 + s, y0 + s}}, float(std::max(1, ctx.Dp(kStroke))),
                  color);
}

// The child keeps references to `button` and `style`, so both must outlive its layout.
FlexChild GlyphButton(Clickable& button, WindowGlyph glyph, const DecorationsStyle& style) {
  return Rigid([&button, glyph, &style](LayoutContext ctx) {
    return button.Layout(ctx, [&](LayoutContext c) {
      // The height is the bar's minimum height, which `DecorationsStyle::Layout` pins to the bar's
      // height, so the button fills the bar.
      const ImagePoint size{c.Dp(kButtonWidth), c.Constraints.Min.Y};
      // The hover background is red for close and a hovered shade of the bar's colour otherwise.
      if (button.Hovered() || button.Focused()) {
        StackGuard clip = c.Ops->PushClipRect({{0, 0}, size});
        c.Ops->SetColor(glyph == WindowGlyph::Close ? Color{0xE8, 0x11, 0x23, 255}
                                                    : HoveredColor(style.Background));
        c.Ops->Paint();
      }
      DrawCentredGlyph(c, glyph, size, style.Foreground);
      return Dimensions{c.Constraints.Constrain(size), 0};
    });
  });
}

}  // namespace

void DrawWindowGlyph(LayoutContext& ctx, WindowGlyph glyph, Rect box, float stroke, Color color) {
  const float x0 = box.Min.X, y0 = box.Min.Y, x1 = box.Max.X, y1 = box.Max.Y;
  Path p;
  // The outline is closed by a line back to its start, not by `Close`.
  auto square = [&p](float a, float b, float c, float d) {
    p.MoveTo({a, b});
    p.LineTo({c, b});
    p.LineTo({c, d});
    p.LineTo({a, d});
    p.LineTo({a, b});
  };
  switch (glyph) {
    case WindowGlyph::Minimize:
      p.MoveTo({x0, (y0 + y1) / 2});
      p.LineTo({x1, (y0 + y1) / 2});
      break;
    case WindowGlyph::Maximize:
      square(x0, y0, x1, y1);
      break;
    case WindowGlyph::Restore: {
      // A front square lowered and narrowed by a quarter of the width, and the visible top and
      // right edges of a square behind it; for a 10 pixel box, `d` is 2.5.
      const float d = (x1 - x0) / 4;
      square(x0, y0 + d, x1 - d, y1);
      p.MoveTo({x0 + d, y0 + d});
      p.LineTo({x0 + d, y0});
      p.LineTo({x1, y0});
      p.LineTo({x1, y1 - d});
      p.LineTo({x1 - d, y1 - d});
      break;
    }
    // Two separate subpaths, one for each diagonal.
    case WindowGlyph::Close:
      p.MoveTo({x0, y0});
      p.LineTo({x1, y1});
      p.MoveTo({x1, y0});
      p.LineTo({x0, y1});
      break;
  }
  // The path is used as a stroke clip that the colour then fills.
  StackGuard clip = ctx.Ops->PushClipStroke(std::move(p), stroke);
  ctx.Ops->SetColor(color);
  ctx.Ops->Paint();
}

WindowAction Decorations::Update(LayoutContext& ctx) {
  // The loops take every queued click; maximise reports unmaximise when `maximized_` is set at the
  // time of the call.
  WindowAction actions = 0;
  while (minimize_.Clicked(ctx)) actions |= MinimizeAction;
  while (maximize_.Clicked(ctx)) actions |= maximized_ ? UnmaximizeAction : MaximizeAction;
  while (close_.Clicked(ctx)) actions |= CloseAction;
  return actions;
}

DecorationsStyle MakeDecorations(const Theme& theme, Decorations& decorations, WindowAction actions,
                                 std::string title) {
  DecorationsStyle d;
  d.Decorations = &decorations;
  d.Actions = actions;
  d.Title = std::move(title);
  d.Background = theme.Palette.ContrastBg;
  d.Foreground = theme.Palette.ContrastFg;
  d.TitleSize = theme.TextSize;
  d.Shaper = theme.Shaper;
  return d;
}

Dimensions DecorationsStyle::Layout(LayoutContext ctx) const {
  // The title sets the bar's height; the buttons fill it.
  auto titleMacro = ctx.Ops->Record();
  LayoutContext tc = ctx;
  // With no minimum, the label keeps its natural height.
  tc.Constraints.Min = {};
  const Dimensions title = Inset{6, 6, 12, 12}.Layout(tc, [&](LayoutContext c) {
    // Without a shaper the title has no size, and the bar's height comes from the minimum
    // constraint alone.
    if (!Shaper) return Dimensions{};
    return ui::Label{TextAlignment::Start, 1, "…"}.Layout(c, *Shaper, {}, TitleSize, Title,
                                                          Foreground);
  });
  CallOp titleCall = titleMacro.Stop();
  const int height = std::max(title.Size.Y, ctx.Constraints.Min.Y);
  const int width = ctx.Constraints.Max.X;
  {
    StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, {width, height}});
    ctx.Ops->SetColor(Background);
    ctx.Ops->Paint();
  }

  std::vector<FlexChild> children;
  children.push_back(Flexed(1, [&](LayoutContext c) {
    const ImagePoint size{c.Constraints.Max.X, height};
    // The move area's clip ends with this block, before the title's clip is pushed.
    if (Actions & MoveAction) {
      StackGuard clip = c.Ops->PushClipRect({{0, 0}, size});
      c.Ops->AddAction(MoveAction);
    }
    StackGuard clip = c.Ops->PushClipRect({{0, 0}, size});
    titleCall.Add(*c.Ops);
    return Dimensions{size, 0};
  }));
  // `Decorations` must be set.
  ui::Decorations& d = *Decorations;
  if (Actions & MinimizeAction)
    children.push_back(GlyphButton(d.minimize_, WindowGlyph::Minimize, *this));
  // Either bit shows the one maximise or restore button.
  if (Actions & (MaximizeAction | UnmaximizeAction)) {
    children.push_back(GlyphButton(
        d.maximize_, d.maximized_ ? WindowGlyph::Restore : WindowGlyph::Maximize, *this));
  }
  if (Actions & CloseAction) children.push_back(GlyphButton(d.close_, WindowGlyph::Close, *this));
  LayoutContext rc = ctx;
  // Every child gets exactly the bar's height.
  rc.Constraints = {{0, height}, {width, height}};
  Flex{}.Layout(rc, children);
  return {{width, height}, 0};
}

}  // namespace kd::ui
