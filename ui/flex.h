// flex.h - rows and columns of rigid and weighted children.
//
// Rigid children are laid out first, in order, each with the main-axis
// space left; weighted children then share what remains by weight, each
// exactly its share of it (w / WeightSum, the sum of all weights when that is
// 0). Every child gets the cross-axis minimum of the flex.
#pragma once

#include <vector>

#include "ui/layout.h"

namespace kd::ui {

struct FlexChild {
  bool Flex = false;
  float Weight = 0;
  ui::Widget Widget;
};

inline FlexChild Rigid(Widget w) { return {false, 0, std::move(w)}; }
inline FlexChild Flexed(float weight, Widget w) { return {true, weight, std::move(w)}; }

enum class Spacing : uint8_t { End, Start, SideBySide, Around, Between, Evenly };

struct Flex {
  ui::Axis Axis = Axis::Horizontal;
  ui::Spacing Spacing = Spacing::End;
  ui::Alignment Alignment = Alignment::Start;
  /// Sum of weights; 0 means the sum of the children's weights.
  float WeightSum = 0;
  Dimensions Layout(LayoutContext ctx, const std::vector<FlexChild>& children) const;
};

}  // namespace kd::ui
