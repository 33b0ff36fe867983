// label.cpp - a block of text.
#include "ui/label.h"

namespace kd::ui {

Dimensions Label::Layout(LayoutContext ctx, const Shaper& shaper, const Font& font, float sizeSp,
                         std::string_view text, Color color) const {
  // A zero PxPerSp counts as 1, as in Metric::Round, so an unset metric sets the text at sizeSp
  // pixels per em instead of collapsing it to nothing.
  const float pxPerSp = ctx.Metric.PxPerSp == 0 ? 1.0f : ctx.Metric.PxPerSp;
  TextParams params;
  params.Font = font;
  params.PxPerEm = sizeSp * pxPerSp;
  params.MinWidth = ctx.Constraints.Min.X;
  params.MaxWidth = ctx.Constraints.Max.X;
  params.Alignment = Alignment;
  params.MaxLines = MaxLines;
  params.Truncator = Truncator;
  ShapedText shaped = shaper.Layout(params, text);
  ctx.Ops->SetColor(color);
  for (auto& run : shaped.Runs) ctx.Ops->AddText(std::move(run));
  ImagePoint size = ctx.Constraints.Constrain(shaped.Size);
  // The baseline is measured from the bottom, so it shifts by however much Constrain cut or grew
  // the height: shaped height 40 with baseline 10 under a maximum of 30 gives size 30 and baseline
  // 10 - (40 - 30) = 0.
  return {size, shaped.Baseline - (shaped.Size.Y - size.Y)};
}

Dimensions LabelStyle::Layout(LayoutContext ctx) const {
  // Without a shaper nothing is drawn and the label takes its minimum size.
  if (!Shaper) return {ctx.Constraints.Min, 0};
  return ui::Label{Alignment, MaxLines, Truncator}.Layout(ctx, *Shaper, Font, TextSize, Text,
                                                          Color);
}

LabelStyle MakeLabel(const Theme& theme, float sizeSp, std::string text) {
  LabelStyle l;
  l.Font = {theme.Face, FontWeight::Normal};
  l.Color = theme.Palette.Fg;
  l.Text = std::move(text);
  l.TextSize = sizeSp;
  l.Shaper = theme.Shaper;
  return l;
}

}  // namespace kd::ui
