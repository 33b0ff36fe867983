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

/// Lays out `body` exactly `w` wide and draws it on a panel of its size: a
/// `border` box with corners of radius r and, 1 px inside it, a `surface` box
/// of radius r - 1, so a 1-px outline is left. The body lies on the surface,
/// 1 px right and down; its size is returned.
ui::Dimensions borderedPanel(ui::LayoutContext ctx, int w, float r, ui::Color border,
                             ui::Color surface, const ui::Widget& body);

}  // namespace kd::app
