// screen.cpp - the screen root: clicks first, then the layers of the frame.
#include "kdconverter/draw.h"
#include "kdconverter/ui_state.h"
#include "ui/flex.h"
#include "ui/label.h"
#include "ui/stack.h"

namespace kd::app {

ui::Dimensions UI::layout(ui::LayoutContext ctx) {
  handleActions(ctx);
  const texts& t = tr(lang);
  auto base = [&](ui::LayoutContext c) {
    fill(c, pal.Bg);
    return ui::Flex{ui::Axis::Vertical}.Layout(
        c, {ui::Rigid([&](ui::LayoutContext cc) { return layoutToolbar(cc, t); }),
            ui::Flexed(1, [&](ui::LayoutContext cc) { return layoutList(cc, t); })});
  };
  // An open overlay takes the whole frame, so the base layer is laid out
  // full size under it and its scrim covers everything.
  auto menu = [&](ui::LayoutContext c) {
    if (!menuOpen) return ui::Dimensions{};
    layoutMenu(c, t);
    return ui::Dimensions{c.Constraints.Max};
  };
  auto about = [&](ui::LayoutContext c) {
    if (!aboutOpen) return ui::Dimensions{};
    layoutAbout(c, t);
    return ui::Dimensions{c.Constraints.Max};
  };
  return ui::Stack{}.Layout(ctx, {ui::Expanded(base), ui::Stacked(menu), ui::Stacked(about)});
}

ui::Dimensions UI::text(ui::LayoutContext ctx, std::string_view s, float sizeSp, ui::Color color,
                        bool bold, ui::TextAlignment alignment, int maxLines) const {
  if (!th.Shaper) return {};
  const ui::Font font{th.Face, bold ? ui::FontWeight::Bold : ui::FontWeight::Normal};
  return ui::Label{alignment, maxLines, "…"}.Layout(ctx, *th.Shaper, font, sizeSp, s, color);
}

}  // namespace kd::app
