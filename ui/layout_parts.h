// layout_parts.h - what the containers (direction, flex, list, stack) share:
// points along an axis, a child laid out into a macro for placing later,
// and a child's place by direction within an area.
//
// Internal to the toolkit's layout files; widgets use layout.h.
#pragma once

#include "ui/layout.h"

namespace kd::ui {

/// A point's length along the axis, and across it.
inline int Main(Axis a, ImagePoint p) { return a == Axis::Horizontal ? p.X : p.Y; }
inline float Main(Axis a, Point p) { return a == Axis::Horizontal ? p.X : p.Y; }
inline int Cross(Axis a, ImagePoint p) { return a == Axis::Horizontal ? p.Y : p.X; }
/// The point `main` along the axis and `cross` across it.
inline ImagePoint AxisPoint(Axis a, int main, int cross) {
  return a == Axis::Horizontal ? ImagePoint{main, cross} : ImagePoint{cross, main};
}

/// A child laid out but not yet drawn: its ops wait in Call until the
/// container knows where the child goes.
struct Laid {
  CallOp Call;
  Dimensions Dims;
};

/// Runs `layOut` (which returns the child's Dimensions) while recording its
/// ops into a macro of `ops`.
template <typename LayOut>
Laid RecordChild(OpList& ops, LayOut&& layOut) {
  auto macro = ops.Record();
  const Dimensions dims = layOut();
  return {macro.Stop(), dims};
}

/// Where a child of `size` lies by `d` in an area of `area` (at least as
/// large): the free space goes before, after or half on each side.
ImagePoint PlaceIn(Direction d, ImagePoint size, ImagePoint area);

}  // namespace kd::ui
