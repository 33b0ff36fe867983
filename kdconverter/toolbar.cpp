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

// A fixed gap widthDp across and nothing down, used for the spaces between toolbar items.
ui::Widget space(float widthDp) {
  return [widthDp](ui::LayoutContext c) { return ui::Spacer{widthDp, 0}.Layout(c); };
}

// Strokes the window button's glyph in the context's minimum size, inset
// 9 dp.
void drawWinIcon(ui::LayoutContext& ctx, ui::WindowGlyph glyph, ui::Color color) {
  // Only Min is read because winButton sets exact constraints, so Min is the button square. At
  // scale 1 a 28 dp button gives w = h = 28 and i = 9, so the glyph box runs from (9, 9) to (19,
  // 19), is 10 dp across and is stroked 1.4 dp wide.
  const float w = float(ctx.Constraints.Min.X);
  const float h = float(ctx.Constraints.Min.Y);
  const float i = float(ctx.Dp(9));
  ui::DrawWindowGlyph(ctx, glyph, {{i, i}, {w - i, h - i}}, float(ctx.Dp(1.4)), color);
}

// The filled text button of both styles, which differ in colours and in the
// side insets.
ui::Dimensions textButton(const ui::Theme& th, ui::LayoutContext ctx, ui::Clickable& click,
                          std::string_view label, ui::Color labelColor, ui::Color fillColor,
                          float sideInsetDp) {
  // The first two insets are fixed at 6 and the last two take sideInsetDp. Both styles share the
  // corner radius, text size and weight.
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
  // Min and Max height are both set to 48 dp, so the inset and flex below get exactly that height,
  // while the width stays whatever the parent allows.
  ctx.Constraints.Min.Y = ctx.Constraints.Max.Y = h;
  drawRect(ctx, pal.Toolbar, w, h);
  {
    // Recorded before the buttons, so it answers only the bar's free parts.
    ui::StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, {w, h}});
    ctx.Ops->AddAction(ui::MoveAction);
  }
  // The same startBtn serves both labels; handleActions decides whether its click starts a run or
  // stops one.
  const std::string_view startText = running() ? t[TextSlot::StopButton] : t[TextSlot::StartButton];
  // Each helper captures its Clickable by pointer and the label slot by value, so every Rigid
  // keeps its own button. t is held by reference, which is sound because the flex calls these
  // closures within this call.
  auto tool = [this, &t](ui::Clickable& click, TextSlot label) {
    return ui::Rigid([this, &t, btn = &click, label](ui::LayoutContext b) {
      return toolButton(b, *btn, t[label]);
    });
  };
  auto window = [this](ui::Clickable& click, winButtonStyle style) {
    return ui::Rigid(
        [this, btn = &click, style](ui::LayoutContext b) { return winButton(b, *btn, style); });
  };
  ui::Inset{7, 7, 10, 10}.Layout(ctx, [&](ui::LayoutContext c) {
    // The one Flexed child takes all the width left over and returns just what it is given, which
    // pushes the menu and window buttons to the right edge.
    return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(
        c, {
               ui::Rigid([&](ui::LayoutContext b) {
                 return primaryButton(b, startBtn, startText, pal.Primary);
               }),
               ui::Rigid(space(8)),
               tool(addBtn, TextSlot::AddFilesButton),
               ui::Rigid(space(8)),
               tool(clearBtn, TextSlot::ClearListButton),
               ui::Flexed(1, [](ui::LayoutContext b) { return ui::Dimensions{b.Constraints.Min}; }),
               tool(menuBtn, TextSlot::MenuButton),
               ui::Rigid(space(12)),
               window(minBtn, {.glyph = ui::WindowGlyph::Minimize}),
               ui::Rigid(space(2)),
               window(closeBtn, {.glyph = ui::WindowGlyph::Close, .closeColors = true}),
           });
  });
  // The bar reports the full width and 48 dp, whatever its children measured.
  return {{w, h}};
}

ui::Dimensions UI::primaryButton(ui::LayoutContext ctx, ui::Clickable& click,
                                 std::string_view label, ui::Color fillColor) {
  return textButton(th, ctx, click, label, pal.OnPrimary, fillColor, 16);
}

ui::Dimensions UI::toolButton(ui::LayoutContext ctx, ui::Clickable& click, std::string_view label) {
  return textButton(th, ctx, click, label, pal.Fg, pal.Surface, 12);
}

ui::Dimensions UI::winButton(ui::LayoutContext ctx, ui::Clickable& click, winButtonStyle style) {
  const int s = ctx.Dp(28);
  return click.Layout(ctx, [&](ui::LayoutContext c) {
    c.Constraints = ui::Constraints::Exact({s, s});
    if (click.Hovered() || click.Focused()) {
      fillRoundRect(c, s, s, 5, style.closeColors ? pal.Error : kMinimizeHighlight);
    }
    // Focus alone keeps the close glyph's colour; only hover turns it.
    const ui::Color glyphColor =
        style.closeColors && click.Hovered() ? pal.OnPrimary : pal.ToolbarFg;
    drawWinIcon(c, style.glyph, glyphColor);
    return ui::Dimensions{{s, s}};
  });
}

}  // namespace kd::app
