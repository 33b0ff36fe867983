// geom.h - points, rectangles and affine transforms of the toolkit.
//
// Layout works in whole pixels (ImagePoint, ImageRect); drawing and pointer
// positions in float pixels (Point, Rect). Affine2D maps a point p to
// (A*x + B*y + C, D*x + E*y + F).
#pragma once

#include <algorithm>
#include <cmath>

namespace kd::ui {

/// A whole-pixel point or size.
struct ImagePoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const ImagePoint&, const ImagePoint&) = default;
  ImagePoint operator+(ImagePoint o) const { return {X + o.X, Y + o.Y}; }
  ImagePoint operator-(ImagePoint o) const { return {X - o.X, Y - o.Y}; }
};

/// A whole-pixel rectangle; Min inclusive, Max exclusive.
struct ImageRect {
  ImagePoint Min;
  ImagePoint Max;
  friend bool operator==(const ImageRect&, const ImageRect&) = default;
  int Dx() const { return Max.X - Min.X; }
  int Dy() const { return Max.Y - Min.Y; }
  bool Empty() const { return Min.X >= Max.X || Min.Y >= Max.Y; }
  /// The common part; the zero rectangle when there is none.
  ImageRect Intersect(const ImageRect& o) const {
    ImageRect r{{std::max(Min.X, o.Min.X), std::max(Min.Y, o.Min.Y)},
                {std::min(Max.X, o.Max.X), std::min(Max.Y, o.Max.Y)}};
    return r.Empty() ? ImageRect{} : r;
  }
  /// The smallest rectangle holding both; an empty one adds nothing.
  ImageRect Union(const ImageRect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return {{std::min(Min.X, o.Min.X), std::min(Min.Y, o.Min.Y)},
            {std::max(Max.X, o.Max.X), std::max(Max.Y, o.Max.Y)}};
  }
};

/// A float point in pixels.
struct Point {
  float X = 0;
  float Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point o) const { return {X + o.X, Y + o.Y}; }
  Point operator-(Point o) const { return {X - o.X, Y - o.Y}; }
  Point operator*(float s) const { return {X * s, Y * s}; }
};

inline Point ToPoint(ImagePoint p) { return {float(p.X), float(p.Y)}; }

/// A float rectangle; Min inclusive, Max exclusive.
struct Rect {
  Point Min;
  Point Max;
  friend bool operator==(const Rect&, const Rect&) = default;
  bool Empty() const { return !(Min.X < Max.X && Min.Y < Max.Y); }
  bool Contains(Point p) const {
    return p.X >= Min.X && p.X < Max.X && p.Y >= Min.Y && p.Y < Max.Y;
  }
  Rect Intersect(const Rect& o) const {
    return {{std::max(Min.X, o.Min.X), std::max(Min.Y, o.Min.Y)},
            {std::min(Max.X, o.Max.X), std::min(Max.Y, o.Max.Y)}};
  }
};

inline Rect ToRect(ImageRect r) { return {ToPoint(r.Min), ToPoint(r.Max)}; }

/// The whole pixels that `r` touches; huge or infinite bounds are kept
/// within int range.
inline ImageRect OuterPixels(const Rect& r) {
  auto clampf = [](float v) { return std::clamp(v, -1e7f, 1e7f); };
  return {{int(std::floor(clampf(r.Min.X))), int(std::floor(clampf(r.Min.Y)))},
          {int(std::ceil(clampf(r.Max.X))), int(std::ceil(clampf(r.Max.Y)))}};
}

/// A 2 x 3 affine matrix.
struct Affine2D {
  float A = 1, B = 0, C = 0;
  float D = 0, E = 1, F = 0;
  friend bool operator==(const Affine2D&, const Affine2D&) = default;

  static Affine2D Offset(Point p) { return {1, 0, p.X, 0, 1, p.Y}; }
  static Affine2D Scale(Point origin, Point factor) {
    return {factor.X, 0,        origin.X - origin.X * factor.X,
            0,        factor.Y, origin.Y - origin.Y * factor.Y};
  }

  Point Transform(Point p) const { return {A * p.X + B * p.Y + C, D * p.X + E * p.Y + F}; }

  /// This transform applied after `inner`.
  Affine2D Mul(const Affine2D& inner) const {
    return {A * inner.A + B * inner.D, A * inner.B + B * inner.E, A * inner.C + B * inner.F + C,
            D * inner.A + E * inner.D, D * inner.B + E * inner.E, D * inner.C + E * inner.F + F};
  }

  Affine2D Invert() const {
    float det = A * E - B * D;
    if (det == 0) return {};
    float ia = E / det, ib = -B / det, id = -D / det, ie = A / det;
    return {ia, ib, -(ia * C + ib * F), id, ie, -(id * C + ie * F)};
  }

  bool IsTranslation() const { return A == 1 && B == 0 && D == 0 && E == 1; }

  /// The bounding box of a transformed rectangle.
  Rect TransformRect(const Rect& r) const {
    Point c[4] = {Transform(r.Min), Transform({r.Max.X, r.Min.Y}), Transform(r.Max),
                  Transform({r.Min.X, r.Max.Y})};
    Rect out{c[0], c[0]};
    for (const Point& p : c) {
      out.Min.X = std::min(out.Min.X, p.X);
      out.Min.Y = std::min(out.Min.Y, p.Y);
      out.Max.X = std::max(out.Max.X, p.X);
      out.Max.Y = std::max(out.Max.Y, p.Y);
    }
    return out;
  }
};

}  // namespace kd::ui
