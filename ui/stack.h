// stack.h - children drawn over each other.
//
// Stacked children are laid out first with a minimum of zero; expanded
// children then get the largest stacked size as their minimum. Children are
// drawn in the order given, so later ones lie above earlier ones.
#pragma once

#include <vector>

#include "ui/layout.h"

namespace kd::ui {

struct StackChild {
  bool Expanded = false;
  ui::Widget Widget;
};

inline StackChild Stacked(Widget w) { return {false, std::move(w)}; }
inline StackChild Expanded(Widget w) { return {true, std::move(w)}; }

struct Stack {
  Direction Alignment = Direction::NW;
  Dimensions Layout(LayoutContext ctx, const std::vector<StackChild>& children) const;
};

}  // namespace kd::ui
