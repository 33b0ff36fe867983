// outline.h - turns clip shapes into closed polygons in target pixels.
//
// Curves are flattened to within a quarter pixel. A stroke becomes one
// rectangle per flattened segment, all wound the same way, so that their
// union fills under the non-zero rule: butt ends, no joins.
#pragma once

#include <vector>

#include "ui/face.h"
#include "ui/geom.h"
#include "ui/ops.h"

namespace kd::ui {

/// Closed polygons; each contour's last point connects to its first.
struct Polygons {
  std::vector<std::vector<Point>> Contours;
  /// The bounding box of every point.
  Rect Bounds() const;
};

/// The outline of a filled path under transform t.
Polygons FillOutline(const Path& path, const Affine2D& t);
/// The outline of a path's stroke of width w (in path units) under t.
Polygons StrokeOutline(const Path& path, float width, const Affine2D& t);
/// A rectangle with its corners rounded to radius, as a path.
Path RoundRectPath(const Rect& r, float radius);
/// A box holding every point of the path, control points included: the
/// curves stay within it. Empty for a path without points.
Rect PathBounds(const Path& path);
/// A box holding the outline of `shape` under t, found without flattening:
/// curves stay within their control points.
Rect ShapeBounds(const ops::ClipShape& shape, const Affine2D& t);
/// The outline of glyph `glyph` of `face` as a path in pixels, its origin at
/// `pen` and y pointing down, at `scale` pixels per font unit.
Path GlyphPath(const Face& face, int glyph, Point pen, float scale);

}  // namespace kd::ui
