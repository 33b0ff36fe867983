// palette.cpp - the light and the dark palette.
#include "kdconverter/palette.h"

namespace kd::app {

using ui::Rgb;
using ui::WithAlpha;

// Primary and Error are the same red, and Selection is that red made translucent. Toolbar and
// FgDim share one grey.
const Palette lightPalette{
    .Bg = Rgb(0xFFFFFF),
    .Surface = Rgb(0xFFFFFF),
    .SurfaceAlt = Rgb(0xF4F5F7),
    .Fg = Rgb(0x222428),
    .FgDim = Rgb(0x5B5B5B),
    .Primary = Rgb(0xE03137),
    .Toolbar = Rgb(0x5B5B5B),
    .Border = Rgb(0xD5D9E0),
    .Selection = WithAlpha(Rgb(0xE03137), 34),
    .OnPrimary = Rgb(0xFFFFFF),
    .Success = Rgb(0x2E7D32),
    .Error = Rgb(0xE03137),
    .Waiting = Rgb(0x8A6D00),
    .IconBtn = Rgb(0xFFFFFF),
    .ToolbarFg = Rgb(0xFFFFFF),
};

// Same accent, with a higher alpha for Selection than the light theme. The states use lighter
// greens, reds and yellows for the dark background.
const Palette darkPalette{
    .Bg = Rgb(0x1E1F24),
    .Surface = Rgb(0x25272E),
    .SurfaceAlt = Rgb(0x2C2F37),
    .Fg = Rgb(0xE6E8EC),
    .FgDim = Rgb(0x9A9EA6),
    .Primary = Rgb(0xE03137),
    .Toolbar = Rgb(0x2A2C33),
    .Border = Rgb(0x3A3D45),
    .Selection = WithAlpha(Rgb(0xE03137), 58),
    .OnPrimary = Rgb(0xFFFFFF),
    .Success = Rgb(0x66BB6A),
    .Error = Rgb(0xFF6B6B),
    .Waiting = Rgb(0xE0C050),
    .IconBtn = Rgb(0xE6E8EC),
    .ToolbarFg = Rgb(0xE6E8EC),
};

}  // namespace kd::app
