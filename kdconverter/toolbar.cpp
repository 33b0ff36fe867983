// toolbar.cpp - the bar across the top: commands, menu, window buttons, and
// the area that moves the undecorated window.
#include "kdconverter/draw.h"
#include "kdconverter/ui_state.h"
#include "ui/button.h"
#include "ui/flex.h"

namespace kd::app {

namespace {

constexpr uint32_t kMoveAction = 128;

ui::Widget space(float widthDp) {
  return [widthDp](ui::LayoutContext c) { return ui::Spacer{widthDp, 0}.Layout(c); };
}

// Strokes the window button's glyph in the context's minimum size.
void drawWinIcon(const ui::LayoutContext& ctx, int glyph, ui::Color color) {
  const float w = float(ctx.Constraints.Min.X);
  const float h = float(ctx.Constraints.Min.Y);
  const float t = float(ctx.Dp(1.4));
  const float i = float(ctx.Dp(9));
  ui::Path path;
  if (glyph == 0) {
    path.MoveTo({i, h / 2});
    path.LineTo({w - i, h / 2});
  } else if (glyph == 1) {
    path.MoveTo({i, i});
    path.LineTo({w - i, h - i});
    path.MoveTo({w - i, i});
    path.LineTo({i, h - i});
  }
  ui::StackGuard clip = ctx.Ops->PushClipStroke(std::move(path), t);
  fill(ctx, color);
}

}  // namespace

ui::Dimensions UI::layoutToolbar(ui::LayoutContext ctx, const texts& t) {
  const int h = ctx.Dp(48);
  const int w = ctx.Constraints.Max.X;
  ctx.Constraints.Min.Y = ctx.Constraints.Max.Y = h;
  drawRect(ctx, pal.Toolbar, w, h);
  {
    // Recorded before the buttons, so it answers only the bar's free parts.
    ui::StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, {w, h}});
    ctx.Ops->AddAction(kMoveAction);
  }
  const std::string_view startText = running() ? t[2] : t[1];
  ui::Inset{7, 7, 10, 10}.Layout(ctx, [&](ui::LayoutContext c) {
    return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(
        c, {ui::Rigid([&](ui::LayoutContext b) {
              return primaryButton(b, startBtn, startText, pal.Primary);
            }),
            ui::Rigid(space(8)),
            ui::Rigid([&](ui::LayoutContext b) { return toolButton(b, addBtn, t[3]); }),
            ui::Rigid(space(8)),
            ui::Rigid([&](ui::LayoutContext b) { return toolButton(b, clearBtn, t[4]); }),
            ui::Flexed(1, [](ui::LayoutContext b) { return ui::Dimensions{b.Constraints.Min}; }),
            ui::Rigid([&](ui::LayoutContext b) { return toolButton(b, menuBtn, t[5]); }),
            ui::Rigid(space(12)),
            ui::Rigid([&](ui::LayoutContext b) { return winButton(b, minBtn, 0, false); }),
            ui::Rigid(space(2)),
            ui::Rigid([&](ui::LayoutContext b) { return winButton(b, closeBtn, 1, true); })});
  });
  return {{w, h}};
}

ui::Dimensions UI::primaryButton(ui::LayoutContext ctx, ui::Clickable& click,
                                 std::string_view label, ui::Color fillColor) {
  ui::ButtonStyle b;
  b.Text = std::string(label);
  b.Color = pal.OnPrimary;
  b.Background = fillColor;
  b.CornerRadius = 6;
  b.TextSize = 14;
  b.Font = {th.Face, ui::FontWeight::Normal};
  b.Inset = {6, 6, 16, 16};
  b.Button = &click;
  b.Shaper = th.Shaper;
  return b.Layout(ctx);
}

ui::Dimensions UI::toolButton(ui::LayoutContext ctx, ui::Clickable& click, std::string_view label) {
  ui::ButtonStyle b;
  b.Text = std::string(label);
  b.Color = pal.Fg;
  b.Background = pal.Surface;
  b.CornerRadius = 6;
  b.TextSize = 14;
  b.Font = {th.Face, ui::FontWeight::Normal};
  b.Inset = {6, 6, 12, 12};
  b.Button = &click;
  b.Shaper = th.Shaper;
  return b.Layout(ctx);
}

ui::Dimensions UI::winButton(ui::LayoutContext ctx, ui::Clickable& click, int glyph, bool close) {
  const int s = ctx.Dp(28);
  return click.Layout(ctx, [&](ui::LayoutContext c) {
    c.Constraints = ui::Constraints::Exact({s, s});
    if (click.Hovered() || click.Focused()) {
      fillRoundRect(c, s, s, 5, close ? pal.Error : kMinimizeHighlight);
    }
    // Focus alone keeps the close glyph's colour; only hover turns it.
    const ui::Color glyphColor = close && click.Hovered() ? pal.OnPrimary : pal.ToolbarFg;
    drawWinIcon(c, glyph, glyphColor);
    return ui::Dimensions{{s, s}};
  });
}

}  // namespace kd::app
