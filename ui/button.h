// button.h - the filled text button.
//
// The button fills its area with Background under a corner radius, tints it
// while hovered or focused, shows a ripple from each press point and centres
// its label. Its size is the label's plus the inset, or the minimum where
// larger; the whole button is the click area.
#pragma once

#include <memory>
#include <string>

#include "ui/clickable.h"
#include "ui/color.h"
#include "ui/layout.h"
#include "ui/shaper.h"
#include "ui/theme.h"

namespace kd::ui {

struct ButtonStyle {
  std::string Text;
  ui::Color Color;  // label
  ui::Color Background;
  float CornerRadius = 4;  // dp
  float TextSize = 16;     // sp
  ui::Font Font;
  ui::Inset Inset{10, 10, 12, 12};
  Clickable* Button = nullptr;
  std::shared_ptr<ui::Shaper> Shaper;

  Dimensions Layout(LayoutContext ctx) const;
};

/// A button in the theme's contrast colours and face.
ButtonStyle MakeButton(const Theme& theme, Clickable& button, std::string text);

/// The fill of a hovered or focused button: the colour lightened, or darkened
/// when already light.
Color HoveredColor(Color c);

}  // namespace kd::ui
