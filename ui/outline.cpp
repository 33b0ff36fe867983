// outline.cpp - flattening of paths and strokes into polygons.
#include "ui/outline.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace kd::ui {

namespace {

// The flattening tolerance in target pixels. Steps turns it into a segment count: a control
// polygon of length 100 gives ceil(sqrt(100 / 0.25) * 0.5) = 10 steps.
constexpr float kTolerance = 0.25f;  // pixels
// Caps the subdivision of very long curves: the cap is reached once the control polygon is longer
// than 16384 pixels.
constexpr int kMaxSteps = 128;

float Dist(Point a, Point b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// A zero-length curve yields n = 0, which the clamp raises to one step, a straight chord to the
// end point.
int Steps(float length) {
  // A curve's deviation shrinks with the square of the step count.
  int n = int(std::ceil(std::sqrt(length / kTolerance) * 0.5f));
  return std::clamp(n, 1, kMaxSteps);
}

// Flattens a path into open polylines (closed ones repeat their start).
std::vector<std::vector<Point>> Flatten(const Path& path, const Affine2D& t) {
  std::vector<std::vector<Point>> lines;
  const auto& pts = path.Points();
  size_t pi = 0;
  Point start, pen;
  // A Line or curve that comes before any Move starts a polyline at the pen, so such drawing is
  // not lost.
  auto current = [&]() -> std::vector<Point>& {
    if (lines.empty()) lines.push_back({t.Transform(pen)});
    return lines.back();
  };
  for (Path::Verb v : path.Verbs()) {
    switch (v) {
      case Path::Verb::Move:
        // Each Move opens a new polyline and remembers its start for a later Close.
        start = pen = pts[pi++];
        lines.push_back({t.Transform(pen)});
        break;
      case Path::Verb::Line:
        pen = pts[pi++];
        current().push_back(t.Transform(pen));
        break;
      case Path::Verb::Quad: {
        // The points are transformed before the steps are counted, so a scaled-up curve is
        // measured in target pixels and gets more steps.
        Point c = t.Transform(pts[pi]), to = t.Transform(pts[pi + 1]);
        pi += 2;
        Point from = t.Transform(pen);
        // The control polygon's length bounds the curve's arc length, so it serves as the length
        // for Steps.
        int n = Steps(Dist(from, c) + Dist(c, to));
        auto& line = current();
        // The loop starts at i = 1 because the start point is already the last point of the line.
        for (int i = 1; i <= n; ++i) {
          float s = float(i) / float(n), u = 1 - s;
          line.push_back({u * u * from.X + 2 * u * s * c.X + s * s * to.X,
                          u * u * from.Y + 2 * u * s * c.Y + s * s * to.Y});
        }
        // The pen stays in path units; each verb transforms it again when it is used.
        pen = pts[pi - 1];
        break;
      }
      case Path::Verb::Cube: {
        Point c0 = t.Transform(pts[pi]), c1 = t.Transform(pts[pi + 1]),
              to = t.Transform(pts[pi + 2]);
        pi += 3;
        Point from = t.Transform(pen);
        int n = Steps(Dist(from, c0) + Dist(c0, c1) + Dist(c1, to));
        auto& line = current();
        for (int i = 1; i <= n; ++i) {
          float s = float(i) / float(n), u = 1 - s;
          float a = u * u * u, b = 3 * u * u * s, c = 3 * u * s * s, d = s * s * s;
          line.push_back({a * from.X + b * c0.X + c * c1.X + d * to.X,
                          a * from.Y + b * c0.Y + c * c1.Y + d * to.Y});
        }
        pen = pts[pi - 1];
        break;
      }
      case Path::Verb::Close:
        // Close returns to the start, then opens a fresh polyline there, so that a Line after
        // Close without a Move goes on from the start.
        current().push_back(t.Transform(start));
        pen = start;
        lines.push_back({t.Transform(pen)});
        break;
    }
  }
  // This drops one-point polylines: a Move with no segment after it, and the one opened by a
  // trailing Close.
  std::erase_if(lines, [](const std::vector<Point>& l) { return l.size() < 2; });
  return lines;
}

}  // namespace

Rect Polygons::Bounds() const {
  // The box starts inverted so that the first point sets both corners; with no contours it stays
  // inverted.
  Rect r{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
  for (const auto& c : Contours) {
    for (Point p : c) {
      r.Min.X = std::min(r.Min.X, p.X);
      r.Min.Y = std::min(r.Min.Y, p.Y);
      r.Max.X = std::max(r.Max.X, p.X);
      r.Max.Y = std::max(r.Max.Y, p.Y);
    }
  }
  return r;
}

Polygons FillOutline(const Path& path, const Affine2D& t) { return {Flatten(path, t)}; }

Polygons StrokeOutline(const Path& path, float width, const Affine2D& t) {
  Polygons out;
  if (width <= 0) return out;
  // Offsets are taken in path units, then transformed with the points, so a
  // scaled stroke scales its width too.
  for (const auto& line : Flatten(path, Affine2D{})) {
    // Each flattened segment becomes its own four-point contour.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      Point a = line[i], b = line[i + 1];
      float len = Dist(a, b);
      // A zero-length segment has no direction to take a normal from, so it adds nothing.
      if (len == 0) continue;
      // The normal has length width/2. For a=(0,0), b=(10,0), width 2: n=(0,1), and the quad is
      // (0,1),(10,1),(10,-1),(0,-1).
      Point n{-(b.Y - a.Y) / len * width / 2, (b.X - a.X) / len * width / 2};
      std::vector<Point> quad = {a + n, b + n, b - n, a - n};
      // Every quad wound alike, whichever way its segment runs.
      float cross = (quad[1].X - quad[0].X) * (quad[2].Y - quad[0].Y) -
                    (quad[1].Y - quad[0].Y) * (quad[2].X - quad[0].X);
      // In that example the cross is 10*(-2) - 0*10 = -20, so the quad is reversed to
      // (0,-1),(10,-1),(10,1),(0,1).
      if (cross < 0) std::reverse(quad.begin(), quad.end());
      // The offsets are added before this transform, so t scales the width along with the points.
      for (Point& p : quad) p = t.Transform(p);
      out.Contours.push_back(std::move(quad));
    }
  }
  return out;
}

Path RoundRectPath(const Rect& r, float radius) {
  float w = r.Max.X - r.Min.X, h = r.Max.Y - r.Min.Y;
  // The radius is clamped to half the shorter side: a 50 by 20 rectangle with radius 15 gets
  // radius 10.
  radius = std::clamp(radius, 0.0f, std::min(w, h) / 2);
  Path p;
  if (radius == 0) {
    p.MoveTo(r.Min);
    p.LineTo({r.Max.X, r.Min.Y});
    p.LineTo(r.Max);
    p.LineTo({r.Min.X, r.Max.Y});
    p.Close();
    return p;
  }
  // Cubic arcs; the control distance that best matches a quarter circle.
  const float k = radius * 0.5522847f;
  float x0 = r.Min.X, y0 = r.Min.Y, x1 = r.Max.X, y1 = r.Max.Y;
  // The outline starts just right of the top-left corner and runs along the top, down the right
  // side, along the bottom and up the left, with one arc at each corner.
  p.MoveTo({x0 + radius, y0});
  p.LineTo({x1 - radius, y0});
  p.CubeTo({x1 - radius + k, y0}, {x1, y0 + radius - k}, {x1, y0 + radius});
  p.LineTo({x1, y1 - radius});
  p.CubeTo({x1, y1 - radius + k}, {x1 - radius + k, y1}, {x1 - radius, y1});
  p.LineTo({x0 + radius, y1});
  p.CubeTo({x0 + radius - k, y1}, {x0, y1 - radius + k}, {x0, y1 - radius});
  p.LineTo({x0, y0 + radius});
  p.CubeTo({x0, y0 + radius - k}, {x0 + radius - k, y0}, {x0 + radius, y0});
  p.Close();
  return p;
}

Rect ShapeBounds(const ops::ClipShape& shape, const Affine2D& t) {
  // Rectangles as given, even inverted ones: their outline fills all the same.
  if (const auto* r = std::get_if<ops::ClipRectangle>(&shape)) return t.TransformRect(r->Bounds);
  // Rounding only cuts the corners inward, so the rectangle's own box holds the rounded one.
  if (const auto* r = std::get_if<ops::ClipRoundRect>(&shape)) return t.TransformRect(r->Bounds);
  const Path* path = nullptr;
  float grow = 0;
  if (const auto* p = std::get_if<ops::ClipPath>(&shape)) {
    path = p->Path.get();
  } else {
    // ClipStroke is the only alternative left here.
    const auto& stroke = std::get<ops::ClipStroke>(shape);
    // The negated test also rejects a NaN width, giving an empty box.
    if (!(stroke.Width > 0)) return {};
    path = stroke.Path.get();
    grow = stroke.Width / 2;  // a stroke reaches half its width beside each segment
  }
  if (path == nullptr || path->Points().empty()) return {};
  // The control-point box grows by half the width: a box from (0,0) to (10,10) with width 4
  // becomes (-2,-2) to (12,12).
  const Rect box = PathBounds(*path);
  return t.TransformRect(
      {{box.Min.X - grow, box.Min.Y - grow}, {box.Max.X + grow, box.Max.Y + grow}});
}

Rect PathBounds(const Path& path) {
  if (path.Points().empty()) return {};
  const Point first = path.Points().front();
  // The box starts at the first point, not at infinities, so a one-point path gives a zero-size
  // box.
  Rect box{first, first};
  for (Point q : path.Points()) {
    box.Min = {std::min(box.Min.X, q.X), std::min(box.Min.Y, q.Y)};
    box.Max = {std::max(box.Max.X, q.X), std::max(box.Max.Y, q.Y)};
  }
  return box;
}

Path GlyphPath(const Face& face, int glyph, Point pen, float scale) {
  stbtt_vertex* verts = nullptr;
  // stbtt allocates the vertex array into verts; it is freed after the loop with stbtt_FreeShape.
  const int n = stbtt_GetGlyphShape(&face.Info(), glyph, &verts);
  Path path;
  // Font units point y up and pixels point y down, hence the minus. With pen (100,50), scale 0.01
  // and vertex (200,700), the result is (102,43).
  auto at = [&](float x, float y) { return Point{pen.X + x * scale, pen.Y - y * scale}; };
  for (int i = 0; i < n; ++i) {
    const stbtt_vertex& v = verts[i];
    switch (v.type) {
      case STBTT_vmove:
        path.MoveTo(at(v.x, v.y));
        break;
      case STBTT_vline:
        path.LineTo(at(v.x, v.y));
        break;
      case STBTT_vcurve:
        path.QuadTo(at(v.cx, v.cy), at(v.x, v.y));
        break;
      case STBTT_vcubic:
        path.CubeTo(at(v.cx, v.cy), at(v.cx1, v.cy1), at(v.x, v.y));
        break;
    }
  }
  stbtt_FreeShape(&face.Info(), verts);
  return path;
}

}  // namespace kd::ui
