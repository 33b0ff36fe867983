// theme.h - the colours and text shaper that the widgets draw with.
#pragma once

#include <memory>
#include <string>

#include "ui/color.h"
#include "ui/shaper.h"

namespace kd::ui {

struct Palette {
  ui::Color Bg;
  ui::Color Fg;
  ui::Color ContrastBg;
  ui::Color ContrastFg;
};

struct Theme {
  ui::Palette Palette;
  std::shared_ptr<ui::Shaper> Shaper;
  std::string Face;     // typeface of the labels; empty for the default
  float TextSize = 16;  // sp
};

/// Black on white with a blue contrast colour.
Theme NewTheme(std::shared_ptr<Shaper> shaper);

}  // namespace kd::ui
