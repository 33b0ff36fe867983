// flex.cpp - rows and columns of rigid and weighted children.
#include "ui/flex.h"

#include <algorithm>
#include <cmath>

namespace kd::ui {

namespace {

int Main(Axis a, ImagePoint p) { return a == Axis::Horizontal ? p.X : p.Y; }
int Cross(Axis a, ImagePoint p) { return a == Axis::Horizontal ? p.Y : p.X; }
ImagePoint Make(Axis a, int main, int cross) {
  return a == Axis::Horizontal ? ImagePoint{main, cross} : ImagePoint{cross, main};
}

struct Laid {
  CallOp Call;
  Dimensions Dims;
};

}  // namespace

Dimensions Flex::Layout(LayoutContext ctx, const std::vector<FlexChild>& children) const {
  const Constraints cs = ctx.Constraints;
  const int mainMin = Main(Axis, cs.Min), mainMax = Main(Axis, cs.Max);
  const int crossMin = Cross(Axis, cs.Min), crossMax = Cross(Axis, cs.Max);
  std::vector<Laid> laid(children.size());

  int used = 0;
  float totalWeight = WeightSum;
  bool anyFlex = false;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].Flex) {
      anyFlex = true;
      if (WeightSum == 0) totalWeight += children[i].Weight;
      continue;
    }
    LayoutContext c = ctx;
    c.Constraints = {Make(Axis, 0, crossMin), Make(Axis, std::max(0, mainMax - used), crossMax)};
    auto macro = ctx.Ops->Record();
    laid[i].Dims = children[i].Widget(c);
    laid[i].Call = macro.Stop();
    used += Main(Axis, laid[i].Dims.Size);
  }

  if (anyFlex) {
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
      c.Constraints = {Make(Axis, size, crossMin), Make(Axis, size, crossMax)};
      auto macro = ctx.Ops->Record();
      laid[i].Dims = children[i].Widget(c);
      laid[i].Call = macro.Stop();
      used += Main(Axis, laid[i].Dims.Size);
    }
  }

  int maxCross = crossMin, maxBaseline = 0;
  for (const Laid& l : laid) {
    maxCross = std::max(maxCross, Cross(Axis, l.Dims.Size));
    if (Axis == Axis::Horizontal)
      maxBaseline = std::max(maxBaseline, l.Dims.Size.Y - l.Dims.Baseline);
  }
  maxCross = std::min(maxCross, crossMax);

  int space = std::max(0, mainMin - used);
  int mainSize = used;
  int n = int(children.size());
  int start = 0, between = 0;
  switch (Spacing) {
    case Spacing::End:
      break;
    case Spacing::Start:
      start = space;
      break;
    case Spacing::SideBySide:
      start = space / 2;
      break;
    case Spacing::Around:
      if (n > 0) {
        between = space / n;
        start = between / 2;
      }
      break;
    case Spacing::Between:
      if (n > 1) {
        between = space / (n - 1);
      } else {
        start = space / 2;
      }
      break;
    case Spacing::Evenly:
      between = space / (n + 1);
      start = between;
      break;
  }
  mainSize += space;

  int pos = start;
  for (size_t i = 0; i < laid.size(); ++i) {
    const Dimensions& d = laid[i].Dims;
    int cross = 0;
    switch (Alignment) {
      case Alignment::Start:
        break;
      case Alignment::End:
        cross = maxCross - Cross(Axis, d.Size);
        break;
      case Alignment::Middle:
        cross = (maxCross - Cross(Axis, d.Size)) / 2;
        break;
      case Alignment::Baseline:
        if (Axis == Axis::Horizontal) cross = maxBaseline - (d.Size.Y - d.Baseline);
        break;
    }
    StackGuard offset = ctx.Ops->PushOffset(Make(Axis, pos, cross));
    laid[i].Call.Add(*ctx.Ops);
    offset.Pop();
    pos += Main(Axis, d.Size);
    if (i + 1 < laid.size()) pos += between;
  }

  ImagePoint size = cs.Constrain(Make(Axis, mainSize, maxCross));
  int baseline = 0;
  if (Axis == Axis::Horizontal && maxBaseline > 0) baseline = size.Y - maxBaseline;
  return {size, baseline};
}

}  // namespace kd::ui
