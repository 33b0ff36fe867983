// frame_diff.h - where a frame's drawing changed, told by its items alone.
//
// Items are matched in order between the two lists: the common start and end
// first, then, in between, the nearest pair that is equal again after each
// difference. A pixel that no unmatched item touches is drawn by the same
// items in the same order in both frames, so only the unmatched items'
// pixels can differ.
#pragma once

#include <vector>

#include "ui/geom.h"
#include "ui/paint_items.h"

namespace kd::ui {

class FrameDiff {
 public:
  /// The pixels of a target of `size` in which a frame drawn from `after`
  /// can differ from one drawn from `before`; empty when none can.
  ImageRect Damage(const PaintItems& before, const PaintItems& after, ImagePoint size);

 private:
  std::vector<int> verified_;
};

}  // namespace kd::ui
