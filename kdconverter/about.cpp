// about.cpp - the about box, centred over a dark scrim.
#include "kdconverter/draw.h"
#include "kdconverter/ui_state.h"
#include "ui/flex.h"

namespace kd::app {

// Fills the first two "%s" of the about text, in order, with version and buildDate. With fewer
// "%s" the loop stops early and the rest stay unfilled. For "v%s (%s)" and version "1.2", the
// first "%s" is found at 1, the text becomes "v1.2 (%s)", and from = 1 + 3 = 4. The next search
// then finds the second "%s" at 6.
std::string aboutText(const texts& t) {
  std::string out(t[TextSlot::AboutText]);
  const std::string_view values[] = {version, buildDate};
  size_t from = 0;
  for (std::string_view v : values) {
    const size_t at = out.find("%s", from);
    if (at == std::string::npos) break;
    out.replace(at, 2, v);
    from = at + v.size();  // an inserted value is never scanned again
  }
  return out;
}

// Lays the scrim over the whole area first, so it lies under the panel. The panel's width is
// min(420dp, window width - 40dp); in a 400dp window that gives 360dp. Each offset is clamped at
// 0, so a panel taller or wider than the window starts at the top-left.
ui::Dimensions UI::layoutAbout(ui::LayoutContext ctx, const texts& t) {
  aboutOverlay.Layout(ctx, [&](ui::LayoutContext c) {
    fill(c, kAboutScrim);
    return ui::Dimensions{c.Constraints.Max};
  });
  const int W = ctx.Constraints.Max.X, H = ctx.Constraints.Max.Y;
  const int w = std::min(ctx.Dp(420), W - ctx.Dp(40));
  ui::LayoutContext c = ctx;
  // Without this the window's minimum would pass down and stretch the panel to fill the window.
  c.Constraints.Min = {};
  // The panel's size is only known after its layout, and the centring offset depends on it, so the
  // panel is recorded first and replayed under the offset.
  auto macro = c.Ops->Record();
  const ui::Dimensions size = borderedPanel(c, w, 10, pal.Border, pal.Surface,
                                            [&](ui::LayoutContext b) { return aboutBody(b, t); });
  ui::CallOp drawn = macro.Stop();
  ui::StackGuard at =
      ctx.Ops->PushOffset({std::max(0, (W - size.Size.X) / 2), std::max(0, (H - size.Size.Y) / 2)});
  drawn.Add(*ctx.Ops);
  return size;
}

// A column inside a 20dp inset: the title row, a 12dp gap, the body text, a 16dp gap, then the
// button row.
ui::Dimensions UI::aboutBody(ui::LayoutContext ctx, const texts& t) {
  const std::string body = aboutText(t);
  return ui::UniformInset(20).Layout(ctx, [&](ui::LayoutContext c) {
    auto gap = [](float dp) {
      return ui::Rigid([dp](ui::LayoutContext g) { return ui::Spacer{0, dp}.Layout(g); });
    };
    return ui::Flex{ui::Axis::Vertical}.Layout(
        c, {ui::Rigid([&](ui::LayoutContext r) {
              return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(
                  r, {ui::Rigid([&](ui::LayoutContext l) {
                        // Clearing the minimum keeps each label at its own width instead of the
                        // row's minimum.
                        l.Constraints.Min = {};
                        return text(l, "KADMIRA", 18, pal.Primary, true);
                      }),
                      ui::Rigid([](ui::LayoutContext g) {
                        return ui::Spacer{6, 0}.Layout(g);
                      }),
                      ui::Rigid([&](ui::LayoutContext l) {
                        l.Constraints.Min = {};
                        return text(l, "Video Converter", 18, pal.Fg);
                      })});
            }),
            gap(12), ui::Rigid([&](ui::LayoutContext l) {
              l.Constraints.Min = {};
              return text(l, body, 13.5f, pal.Fg);
            }),
            gap(16), ui::Rigid([&](ui::LayoutContext r) {
              return ui::Flex{ui::Axis::Horizontal}.Layout(
                  r, {ui::Flexed(
                          1, [](ui::LayoutContext s) { return ui::Dimensions{s.Constraints.Min}; }),
                      ui::Rigid([&](ui::LayoutContext b) {
                        return primaryButton(b, aboutClose, "OK", pal.Primary);
                      })});
            })});
  });
}

}  // namespace kd::app
