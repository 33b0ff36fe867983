// label.h - a block of text.
#pragma once

#include <memory>
#include <string>

#include "ui/color.h"
#include "ui/layout.h"
#include "ui/shaper.h"
#include "ui/theme.h"

namespace kd::ui {

/// Lays text out within the constraints: wrapped at the maximum width,
/// aligned within it, cut after MaxLines lines with the truncator.
struct Label {
  TextAlignment Alignment = TextAlignment::Start;
  int MaxLines = 0;  // 0: no limit
  std::string Truncator = "…";

  Dimensions Layout(LayoutContext ctx, const Shaper& shaper, const Font& font, float sizeSp,
                    std::string_view text, Color color) const;
};

struct LabelStyle {
  ui::Font Font;
  ui::Color Color;
  TextAlignment Alignment = TextAlignment::Start;
  int MaxLines = 0;
  std::string Truncator = "…";
  std::string Text;
  float TextSize = 16;  // sp
  std::shared_ptr<ui::Shaper> Shaper;

  Dimensions Layout(LayoutContext ctx) const;
};

/// A label in the theme's face and foreground colour.
LabelStyle MakeLabel(const Theme& theme, float sizeSp, std::string text);

}  // namespace kd::ui
