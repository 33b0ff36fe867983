// flex.cpp - rows and columns of rigid and weighted children.
//
// Layout runs in four steps, each its own function: rigid children, then
// the weighted ones' shares of the space left, the cross extent, and the
// placing of each child by the spacing and alignment.
#include "ui/flex.h"

#include <algorithm>
#include <cmath>

#include "ui/layout_parts.h"

namespace kd::ui {

namespace {

// Where the first child starts and the gap after each but the last.
struct Gaps {
  int Start = 0;
  int Between = 0;
};

// Shares `space` (the main-axis room beyond the children) among n children.
Gaps Spread(Spacing spacing, int space, int n) {
  switch (spacing) {
    case Spacing::End:
      return {};
    case Spacing::Start:
      return {space, 0};
    case Spacing::SideBySide:
      return {space / 2, 0};
    case Spacing::Around:
      if (n == 0) return {};
      return {space / n / 2, space / n};
    case Spacing::Between:
      if (n > 1) return {0, space / (n - 1)};
      return {space / 2, 0};
    case Spacing::Evenly:
      return {space / (n + 1), space / (n + 1)};
  }
  return {};
}

// The extent across the axis of all children, and in a row the largest
// height above the baseline.
struct CrossExtent {
  int Size = 0;
  int Baseline = 0;
};

// Rigid children in order, each with the main-axis room the earlier ones
// left; returns the room they take.
int LayOutRigid(const Flex& f, LayoutContext ctx, const std::vector<FlexChild>& children,
                std::vector<Laid>& laid) {
  const int mainMax = Main(f.Axis, ctx.Constraints.Max);
  const int crossMin = Cross(f.Axis, ctx.Constraints.Min);
  const int crossMax = Cross(f.Axis, ctx.Constraints.Max);
  int used = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].Flex) continue;
    LayoutContext c = ctx;
    c.Constraints = {AxisPoint(f.Axis, 0, crossMin),
                     AxisPoint(f.Axis, std::max(0, mainMax - used), crossMax)};
    laid[i] = RecordChild(*ctx.Ops, [&] { return children[i].Widget(c); });
    used += Main(f.Axis, laid[i].Dims.Size);
  }
  return used;
}

// Weighted children, each exactly its share of the room left; returns the
// room taken in all.
int LayOutWeighted(const Flex& f, LayoutContext ctx, const std::vector<FlexChild>& children,
                   int used, std::vector<Laid>& laid) {
  const int mainMax = Main(f.Axis, ctx.Constraints.Max);
  const int crossMin = Cross(f.Axis, ctx.Constraints.Min);
  const int crossMax = Cross(f.Axis, ctx.Constraints.Max);
  float totalWeight = f.WeightSum;
  if (f.WeightSum == 0) {
    for (const FlexChild& child : children) {
      if (child.Flex) totalWeight += child.Weight;
    }
  }
  const int remaining = std::max(0, mainMax - used);
  float fraction = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (!children[i].Flex) continue;
    float share = totalWeight > 0 ? float(remaining) * children[i].Weight / totalWeight : 0;
    // Carry the rounding so that the shares add up to the space left.
    int size = int(std::floor(share + fraction + 0.5f));
    size = std::clamp(size, 0, std::max(0, mainMax - used));
    fraction = share + fraction - float(size);
    LayoutContext c = ctx;
    c.Constraints = {AxisPoint(f.Axis, size, crossMin), AxisPoint(f.Axis, size, crossMax)};
    laid[i] = RecordChild(*ctx.Ops, [&] { return children[i].Widget(c); });
    used += Main(f.Axis, laid[i].Dims.Size);
  }
  return used;
}

CrossExtent MeasureCross(const Flex& f, const Constraints& cs, const std::vector<Laid>& laid) {
  CrossExtent e{Cross(f.Axis, cs.Min), 0};
  for (const Laid& l : laid) {
    e.Size = std::max(e.Size, Cross(f.Axis, l.Dims.Size));
    if (f.Axis == Axis::Horizontal)
      e.Baseline = std::max(e.Baseline, l.Dims.Size.Y - l.Dims.Baseline);
  }
  e.Size = std::min(e.Size, Cross(f.Axis, cs.Max));
  return e;
}

// A child's offset across the axis by the flex's alignment.
int AlignAcross(const Flex& f, const CrossExtent& e, const Dimensions& d) {
  switch (f.Alignment) {
    case Alignment::Start:
      return 0;
    case Alignment::End:
      return e.Size - Cross(f.Axis, d.Size);
    case Alignment::Middle:
      return (e.Size - Cross(f.Axis, d.Size)) / 2;
    case Alignment::Baseline:
      return f.Axis == Axis::Horizontal ? e.Baseline - (d.Size.Y - d.Baseline) : 0;
  }
  return 0;
}

}  // namespace

Dimensions Flex::Layout(LayoutContext ctx, const std::vector<FlexChild>& children) const {
  const Constraints cs = ctx.Constraints;
  std::vector<Laid> laid(children.size());
  int used = LayOutRigid(*this, ctx, children, laid);
  const bool anyFlex =
      std::any_of(children.begin(), children.end(), [](const FlexChild& c) { return c.Flex; });
  if (anyFlex) used = LayOutWeighted(*this, ctx, children, used, laid);
  const CrossExtent cross = MeasureCross(*this, cs, laid);

  const int space = std::max(0, Main(Axis, cs.Min) - used);
  const Gaps gaps = Spread(Spacing, space, int(children.size()));
  int pos = gaps.Start;
  for (size_t i = 0; i < laid.size(); ++i) {
    const Dimensions& d = laid[i].Dims;
    StackGuard offset = ctx.Ops->PushOffset(AxisPoint(Axis, pos, AlignAcross(*this, cross, d)));
    laid[i].Call.Add(*ctx.Ops);
    offset.Pop();
    pos += Main(Axis, d.Size);
    if (i + 1 < laid.size()) pos += gaps.Between;
  }

  const ImagePoint size = cs.Constrain(AxisPoint(Axis, used + space, cross.Size));
  int baseline = 0;
  if (Axis == Axis::Horizontal && cross.Baseline > 0) baseline = size.Y - cross.Baseline;
  return {size, baseline};
}

}  // namespace kd::ui
