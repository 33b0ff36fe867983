// layout.h - constraints, dimensions and the context of one frame's layout.
//
// A widget takes a LayoutContext by value, draws into its OpList from the
// current origin and returns its Dimensions, which lie within the context's
// constraints. Lengths in dp and sp become whole pixels by Metric.
#pragma once

#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "ui/geom.h"
#include "ui/ops.h"
#include "ui/source.h"

namespace kd::ui {

struct Constraints {
  ImagePoint Min;
  ImagePoint Max;
  /// Constraints with Min = Max = size.
  static Constraints Exact(ImagePoint size) { return {size, size}; }
  /// The nearest size within the constraints.
  ImagePoint Constrain(ImagePoint size) const;
};

struct Dimensions {
  ImagePoint Size;
  int Baseline = 0;  // distance from the bottom to the baseline
};

/// Pixels per dp and per sp.
struct Metric {
  float PxPerDp = 0;
  float PxPerSp = 0;
  /// v dp in whole pixels: times PxPerDp (0 counts as 1), in double
  /// precision, rounded half away from zero.
  int Dp(double v) const { return Round(v, PxPerDp); }
  int Sp(double v) const { return Round(v, PxPerSp); }
  static int Round(double v, float scale) {
    double s = scale == 0 ? 1.0 : double(scale);
    return int(std::round(v * s));
  }
};

struct Locale {
  std::string Language;
  uint8_t Direction = 0;
};

struct LayoutContext {
  ui::Constraints Constraints;
  ui::Metric Metric;
  std::chrono::steady_clock::time_point Now;
  ui::Locale Locale;
  ui::Source Source;
  OpList* Ops = nullptr;

  int Dp(double v) const { return Metric.Dp(v); }
  int Sp(double v) const { return Metric.Sp(v); }
  /// The same context with input disabled.
  LayoutContext Disabled() const {
    LayoutContext c = *this;
    c.Source = Source.Disabled();
    return c;
  }
};

using Widget = std::function<Dimensions(LayoutContext)>;

enum class Axis : uint8_t { Horizontal, Vertical };

/// Cross-axis alignment.
enum class Alignment : uint8_t { Start, End, Middle, Baseline };

/// Where a child lies in a larger area.
enum class Direction : uint8_t { NW, N, NE, E, SE, S, SW, W, Center };

/// Lays `w` out with a minimum of zero and places it by `d` in the area of
/// the minimum constraints (or the child's size where larger).
Dimensions LayoutDirection(Direction d, LayoutContext ctx, const Widget& w);
inline Dimensions Center(LayoutContext ctx, const Widget& w) {
  return LayoutDirection(Direction::Center, ctx, w);
}

/// Empty space of the given size in dp.
struct Spacer {
  float Width = 0;
  float Height = 0;
  Dimensions Layout(LayoutContext ctx) const;
};

/// Space around a widget, in dp.
struct Inset {
  float Top = 0;
  float Bottom = 0;
  float Left = 0;
  float Right = 0;
  Dimensions Layout(LayoutContext ctx, const Widget& w) const;
};
inline Inset UniformInset(float v) { return {v, v, v, v}; }

}  // namespace kd::ui
