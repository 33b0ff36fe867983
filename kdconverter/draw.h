// draw.h - the small painting operations of the screens.
//
// Positions are relative to the transform in force; sizes are in pixels.
// Every clip pushed here is popped before returning.
#pragma once

#include "ui/color.h"
#include "ui/layout.h"

namespace kd::app {

/// Paints the clip in force, or the whole window without one.
void fill(const ui::LayoutContext& ctx, ui::Color color);
/// Fills (0, 0)-(w, h); nothing unless both are positive.
void drawRect(const ui::LayoutContext& ctx, ui::Color color, int w, int h);
/// Fills (0, 0)-(w, h) with corners of radius r; nothing unless w, h > 0.
void fillRoundRect(const ui::LayoutContext& ctx, int w, int h, float r, ui::Color color);
/// Strokes the two diagonals of the box, inset 1.5 dp, 1.6 dp wide.
void drawCross(const ui::LayoutContext& ctx, ui::Color color, int w, int h);

}  // namespace kd::app
