// theme.cpp - the default theme.
#include "ui/theme.h"

namespace kd::ui {

Theme NewTheme(std::shared_ptr<ui::Shaper> shaper) {
  Theme t;
  t.Palette = {Rgb(0xFFFFFF), Rgb(0x000000), Rgb(0x3F51B5), Rgb(0xFFFFFF)};
  t.Shaper = std::move(shaper);
  return t;
}

}  // namespace kd::ui
