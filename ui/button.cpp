// button.cpp - the filled text button.
#include "ui/button.h"

#include <algorithm>
#include <cmath>

#include "ui/label.h"

namespace kd::ui {

namespace {

using Clock = std::chrono::steady_clock;

// A press ripple grows over kGrow and fades over kFade after the release.
constexpr auto kGrow = std::chrono::milliseconds(400);
constexpr auto kFade = std::chrono::milliseconds(300);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Color Mix(Color a, Color b, float t) {
  // Linear interpolation per channel, keeping a's alpha; for example 100 toward 0 at 0.08 gives
  // 92.
  auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return {m(a.R, b.R), m(a.G, b.G), m(a.B, b.B), a.A};
}

// Draws the ripples of the button's presses; true while one still moves.
bool DrawRipples(LayoutContext& ctx, const Clickable& button, ImagePoint size) {
  bool animating = false;
  // A circle whose radius is the diagonal covers the button from any point inside it; ripples grow
  // from 10% to 100% of it.
  const float reach = std::hypot(float(size.X), float(size.Y));
  for (const Press& p : button.History()) {
    // grow rises from 0 to 1 over 400 ms, then holds at 1.
    const double grow = std::min(1.0, Seconds(ctx.Now - p.Start) / Seconds(kGrow));
    double alpha = 1.0;
    // A zero End means the press is still held, so the ripple stays fully visible.
    if (p.End != Clock::time_point{}) {
      // Fading starts at the later of release and full growth: a tap released at 100 ms fades from
      // 400 to 700 ms.
      const Clock::time_point fadeStart = std::max(p.End, p.Start + kGrow);
      alpha = 1.0 - std::clamp(Seconds(ctx.Now - fadeStart) / Seconds(kFade), 0.0, 1.0);
    }
    // Fully faded ripples are skipped and do not keep the animation running.
    if (alpha <= 0) continue;
    animating = true;
    const float r = float(reach * (0.1 + 0.9 * grow));
    Path circle;
    const Rect box{{p.Position.X - r, p.Position.Y - r}, {p.Position.X + r, p.Position.Y + r}};
    // A square box of side 2r with corner radius r clips to a circle.
    StackGuard clip = ctx.Ops->PushClipRoundRect(box, r);
    ctx.Ops->SetColor({255, 255, 255, uint8_t(std::lround(64 * alpha))});
    ctx.Ops->Paint();
  }
  return animating;
}

}  // namespace

Color HoveredColor(Color c) {
  // Integer luminance with weights 299/587/114; 0x2563EB gives (11063 + 58113 + 26790) / 1000 =
  // 95, so it is lightened by 15%.
  const int luminance = (c.R * 299 + c.G * 587 + c.B * 114) / 1000;
  return luminance > 200 ? Mix(c, {0, 0, 0, 255}, 0.08f) : Mix(c, {255, 255, 255, 255}, 0.15f);
}

ButtonStyle MakeButton(const Theme& theme, Clickable& button, std::string text) {
  ButtonStyle b;
  b.Text = std::move(text);
  b.Color = theme.Palette.ContrastFg;
  b.Background = theme.Palette.ContrastBg;
  // 14/16 of the theme size, for example 16 gives 14.
  b.TextSize = theme.TextSize * 14.0f / 16.0f;
  b.Font = {theme.Face, FontWeight::Normal};
  b.Button = &button;
  b.Shaper = theme.Shaper;
  return b;
}

Dimensions ButtonStyle::Layout(LayoutContext ctx) const {
  // Without a clickable, it takes the minimum size and draws nothing.
  if (Button == nullptr) return {ctx.Constraints.Min, 0};
  return Button->Layout(ctx, [&](LayoutContext c) -> Dimensions {
    // The label first, to size the fill that lies under it.
    auto macro = c.Ops->Record();
    LayoutContext lc = c;
    // With no minimum, the label takes its natural size; the real constraints apply only at
    // Constrain below.
    lc.Constraints.Min = {};
    Dimensions label = Inset.Layout(lc, [&](LayoutContext ic) {
      ic.Constraints.Min = {};
      if (!Shaper) return Dimensions{};
      return ui::Label{TextAlignment::Middle, 0, "…"}.Layout(ic, *Shaper, Font, TextSize, Text,
                                                             Color);
    });
    CallOp labelCall = macro.Stop();
    // The label size is clamped into the constraints, so a larger minimum enlarges the button.
    const ImagePoint size = c.Constraints.Constrain(label.Size);
    {
      const Rect area{{0, 0}, ToPoint(size)};
      StackGuard clip = c.Ops->PushClipRoundRect(area, float(c.Dp(CornerRadius)));
      c.Ops->SetColor(Background);
      c.Ops->Paint();
      if (Button->Hovered() || Button->Focused()) {
        c.Ops->SetColor(HoveredColor(Background));
        c.Ops->Paint();
      }
      // While a ripple is still animating, another frame is requested.
      if (DrawRipples(c, *Button, size)) c.Ops->AddInvalidate();
    }
    // Centres the label; a 100-wide button with a 60-wide label puts it at 20.
    const ImagePoint at{(size.X - label.Size.X) / 2, (size.Y - label.Size.Y) / 2};
    StackGuard offset = c.Ops->PushOffset(at);
    labelCall.Add(*c.Ops);
    // The label's baseline is shifted by the gap left below the centred label.
    return Dimensions{size, label.Baseline + (size.Y - label.Size.Y - at.Y)};
  });
}

}  // namespace kd::ui
