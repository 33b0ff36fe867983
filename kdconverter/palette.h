// palette.h - the two colour themes of the screen and its fixed colours.
//
// Drawing code reads colours from the copy the UI state holds, never from
// the two instances, so that a theme switch is one copy.
#pragma once

#include "ui/color.h"

namespace kd::app {

struct Palette {
  ui::Color Bg;          // base fill of the whole window
  ui::Color Surface;     // list area, even rows, text buttons, panels
  ui::Color SurfaceAlt;  // column header and odd rows
  ui::Color Fg;          // body text
  ui::Color FgDim;       // secondary text
  ui::Color Primary;     // accent
  ui::Color Toolbar;     // toolbar background
  ui::Color Border;      // lines and panel borders
  ui::Color Selection;   // selected row, translucent
  ui::Color OnPrimary;   // labels on accent fills
  ui::Color Success;     // "done" state
  ui::Color Error;       // "error" state, delete button, close highlight
  ui::Color Waiting;     // "waiting" state
  ui::Color IconBtn;     // kept for the record; nothing draws with it
  ui::Color ToolbarFg;   // minimise and close glyphs
};

extern const Palette lightPalette;
extern const Palette darkPalette;

/// Colours that do not follow the theme.
inline constexpr ui::Color kMinimizeHighlight = ui::WithAlpha(ui::Rgb(0xFFFFFF), 51);
inline constexpr ui::Color kMenuScrim = ui::WithAlpha(ui::Rgb(0x000000), 48);
inline constexpr ui::Color kAboutScrim = ui::WithAlpha(ui::Rgb(0x000000), 128);

}  // namespace kd::app
