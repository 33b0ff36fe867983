// menu.cpp - the settings panel under the menu button, over a light scrim.
#include "kdconverter/config.h"
#include "kdconverter/draw.h"
#include "kdconverter/ui_state.h"
#include "ui/flex.h"

namespace kd::app {

namespace {
// Compared by value in menuRow: a header row whose label equals this dash is drawn as a thin
// horizontal rule, not as text.
constexpr std::string_view kSeparator = "—";
}  // namespace

// Rows come out in display order. Headers have no button, choices are radio rows and commands
// carry their label as given. Russian is checked for every language except LangEN, so exactly one
// language row is checked. An aspect string other than "", "4:3" or "16:9" leaves all three aspect
// rows unchecked.
std::vector<menuItem> UI::menuItems(const texts& t) {
  auto header = [&](TextSlot label) {
    return menuItem{.label = std::string(t[label]), .header = true};
  };
  // The row stores the address of a UI member, so rows are only valid while this UI lives.
  auto choice = [&](TextSlot label, ui::Clickable& btn, bool checked) {
    return menuItem{.label = std::string(t[label]), .btn = &btn, .checked = checked, .radio = true};
  };
  auto command = [](std::string_view label, ui::Clickable& btn) {
    return menuItem{.label = std::string(label), .btn = &btn};
  };
  // The outputDir command shows the shortened path, or the choose-folder text as the fallback
  // passed to shortenPath.
  return {
      header(TextSlot::LanguageHeader),
      choice(TextSlot::RussianEntry, mnRU, lang != LangEN),
      choice(TextSlot::EnglishEntry, mnEN, lang == LangEN),
      header(TextSlot::DarkThemeHeader),
      choice(TextSlot::OnEntry, mnDark, dark),
      header(TextSlot::AspectHeader),
      choice(TextSlot::AspectOriginalEntry, mnAspNone, aspect.empty()),
      choice(TextSlot::Aspect4x3Entry, mnAsp43, aspect == "4:3"),
      choice(TextSlot::Aspect16x9Entry, mnAsp169, aspect == "16:9"),
      header(TextSlot::G711FilterHeader),
      choice(TextSlot::OnEntry, mnG711, filterG711),
      header(TextSlot::SavePath),
      command(shortenPath(outputDir, t[TextSlot::ChooseFolder]), mnStorage),
      menuItem{.label = std::string(kSeparator), .header = true},
      command(t[TextSlot::AboutEntry], mnAbout),
  };
}

// The scrim is laid out first over the whole area, so the panel is drawn above it. The panel is
// 230dp wide, 10dp from the right edge and 52dp from the top. At scale 1 and 800 wide, x =
// 800-230-10 = 560; at 200 wide it would be -40, so x is clamped to the 10dp margin.
ui::Dimensions UI::layoutMenu(ui::LayoutContext ctx, const texts& t) {
  menuOverlay.Layout(ctx, [&](ui::LayoutContext c) {
    fill(c, kMenuScrim);
    return ui::Dimensions{c.Constraints.Max};
  });
  const int w = ctx.Dp(230), m = ctx.Dp(10), y = ctx.Dp(52);
  const int x = std::max(m, ctx.Constraints.Max.X - w - m);
  // The guard undoes the offset when this function returns, after the panel has been laid out
  // under it.
  ui::StackGuard at = ctx.Ops->PushOffset({x, y});
  // Rebuilt on every layout, so the check marks follow the current state.
  const std::vector<menuItem> items = menuItems(t);
  return borderedPanel(ctx, w, 8, pal.Border, pal.Surface,
                       [&](ui::LayoutContext c) { return menuBody(c, items); });
}

// Each row keeps its natural height (Rigid) in one vertical stack.
ui::Dimensions UI::menuBody(ui::LayoutContext ctx, const std::vector<menuItem>& items) {
  return ui::Inset{6, 6, 0, 0}.Layout(ctx, [&](ui::LayoutContext c) {
    std::vector<ui::FlexChild> rows;
    rows.reserve(items.size());
    for (const menuItem& item : items) {
      // The lambda captures an element of `items` by reference. That is valid because the vector
      // outlives the Flex layout call below.
      rows.push_back(ui::Rigid([&](ui::LayoutContext r) { return menuRow(r, item); }));
    }
    return ui::Flex{ui::Axis::Vertical}.Layout(c, rows);
  });
}

ui::Dimensions UI::menuRow(ui::LayoutContext ctx, const menuItem& item) {
  // A separator must be checked before the header case, since it is a header too.
  if (item.header && item.label == kSeparator) {
    return ui::Inset{4, 4, 8, 8}.Layout(ctx, [&](ui::LayoutContext c) {
      // The rule takes the full available width and is 1dp high.
      const int w = c.Constraints.Max.X, h = c.Dp(1);
      drawRect(c, pal.Border, w, h);
      return ui::Dimensions{{w, h}};
    });
  }
  // Ordinary headers get smaller dim text and no click area.
  if (item.header) {
    return ui::Inset{6, 2, 12, 12}.Layout(
        ctx, [&](ui::LayoutContext c) { return text(c, item.label, 11.5f, pal.FgDim); });
  }
  auto content = [&](ui::LayoutContext c) {
    // Forcing the minimum to the maximum width makes the click area span the panel, not just the
    // text.
    c.Constraints.Min.X = c.Constraints.Max.X;
    return ui::Inset{7, 7, 12, 12}.Layout(c, [&](ui::LayoutContext in) {
      return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(
          in, {ui::Rigid([&](ui::LayoutContext mk) {
                 // The marker ignores inherited minimums so it takes only its own width. It shows
                 // a bullet when checked and two spaces otherwise; the label takes the remaining
                 // width.
                 mk.Constraints.Min = {};
                 return text(mk, item.checked ? "• " : "  ", 13.5f, pal.Primary);
               }),
               ui::Flexed(
                   1, [&](ui::LayoutContext lb) { return text(lb, item.label, 13.5f, pal.Fg); })});
    });
  };
  // Rows without a button are drawn without a click area.
  if (item.btn == nullptr) return content(ctx);
  return item.btn->Layout(ctx, content);
}

}  // namespace kd::app
