// toolbar.cpp - the bar across the top: commands, menu, window buttons, and
// the area that moves the undecorated window.
#include "kdconverter/draw.h"
#include "kdconverter/ui_state.h"
#include "ui/button.h"
#include "ui/decorations.h"
#include "ui/flex.h"
#include "ui/window_action.h"

namespace kd::app {

namespace {

ui::Widget space(float widthDp) {
  return [widthDp](ui::LayoutContext c) { return ui::Spacer{widthDp, 0}.Layout(c); };
}

// Strokes the window button's glyph in the context's minimum size, inset
// 9 dp; a glyph kind other than 0 (minimise) or 1 (close) draws nothing.
void drawWinIcon(ui::LayoutContext& ctx, int glyph, ui::Color color) {
  ui::WindowGlyph kind;
  if (glyph == 0) {
    kind = ui::WindowGlyph::Minimize;
  } else if (glyph == 1) {
    kind = ui::WindowGlyph::Close;
  } else {
    return;
  }
  const float w = float(ctx.Constraints.Min.X);
  const float h = float(ctx.Constraints.Min.Y);
  const float i = float(ctx.Dp(9));
  ui::DrawWindowGlyph(ctx, kind, {{i, i}, {w - i, h - i}}, float(ctx.Dp(1.4)), color);
}

// The filled text button of both styles, which differ in colours and in the
// side insets.
ui::Dimensions textButton(const ui::Theme& th, ui::LayoutContext ctx, ui::Clickable& click,
                          std::string_view label, ui::Color labelColor, ui::Color fillColor,
                          float sideInsetDp) {
  ui::ButtonStyle b;
  b.Text = std::string(label);
  b.Color = labelColor;
  b.Background = fillColor;
  b.CornerRadius = 6;
  b.TextSize = 14;
  b.Font = {th.Face, ui::FontWeight::Normal};
  b.Inset = {6, 6, sideInsetDp, sideInsetDp};
  b.Button = &click;
  b.Shaper = th.Shaper;
  return b.Layout(ctx);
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
    ctx.Ops->AddAction(ui::MoveAction);
  }
  const std::string_view startText = running() ? t[TextSlot::StopButton] : t[TextSlot::StartButton];
  ui::Inset{7, 7, 10, 10}.Layout(ctx, [&](ui::LayoutContext c) {
    return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(
        c, {ui::Rigid([&](ui::LayoutContext b) {
              return primaryButton(b, startBtn, startText, pal.Primary);
            }),
            ui::Rigid(space(8)), ui::Rigid([&](ui::LayoutContext b) {
              return toolButton(b, addBtn, t[TextSlot::AddFilesButton]);
            }),
            ui::Rigid(space(8)), ui::Rigid([&](ui::LayoutContext b) {
              return toolButton(b, clearBtn, t[TextSlot::ClearListButton]);
            }),
            ui::Flexed(1, [](ui::LayoutContext b) { return ui::Dimensions{b.Constraints.Min}; }),
            ui::Rigid([&](ui::LayoutContext b) {
              return toolButton(b, menuBtn, t[TextSlot::MenuButton]);
            }),
            ui::Rigid(space(12)),
            ui::Rigid([&](ui::LayoutContext b) { return winButton(b, minBtn, 0, false); }),
            ui::Rigid(space(2)),
            ui::Rigid([&](ui::LayoutContext b) { return winButton(b, closeBtn, 1, true); })});
  });
  return {{w, h}};
}

ui::Dimensions UI::primaryButton(ui::LayoutContext ctx, ui::Clickable& click,
                                 std::string_view label, ui::Color fillColor) {
  return textButton(th, ctx, click, label, pal.OnPrimary, fillColor, 16);
}

ui::Dimensions UI::toolButton(ui::LayoutContext ctx, ui::Clickable& click, std::string_view label) {
  return textButton(th, ctx, click, label, pal.Fg, pal.Surface, 12);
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
