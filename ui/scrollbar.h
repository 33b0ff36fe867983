// scrollbar.h - a list with the standard scroll bar along its end.
//
// The bar owns a strip of Width dp at the list's end; the elements are laid
// out that much narrower whether or not the list scrolls. The indicator is
// drawn only when the elements do not all fit, in the theme's foreground
// colour at IndicatorAlpha (HoverAlpha under the pointer); the track is not
// painted. Dragging the indicator scrolls the list.
#pragma once

#include "ui/color.h"
#include "ui/list.h"
#include "ui/theme.h"

namespace kd::ui {

struct ScrollbarStyle {
  float Width = 10;          // dp, the strip
  float IndicatorWidth = 6;  // dp
  float Margin = 2;          // dp, free at each end of the track
  float CornerRadius = 3;    // dp
  float MinLength = 38;      // dp
  ui::Color Color;           // alpha replaced by the two below
  uint8_t IndicatorAlpha = 150;
  uint8_t HoverAlpha = 200;
};

struct ListStyle {
  List* State = nullptr;
  ScrollbarStyle Scrollbar;
  Dimensions Layout(LayoutContext ctx, int count, const ListElement& element) const;
};

ListStyle MakeList(const Theme& theme, List& list);

}  // namespace kd::ui
