// coverage.h - anti-aliased coverage of polygons under the non-zero rule.
//
// Each edge adds its signed area to an accumulation row; a running sum along
// the row gives the winding-weighted coverage, clamped to one. Overlapping
// contours of the same direction therefore fill once, and opposite ones cut
// holes, as the non-zero rule asks.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/geom.h"
#include "ui/outline.h"

namespace kd::ui {

/// 8-bit coverage over a pixel rectangle.
struct Mask {
  ImageRect Bounds;
  std::vector<uint8_t> Cov;  // Bounds.Dx() * Bounds.Dy(), rows packed
  uint8_t At(int x, int y) const {
    return Cov[size_t(y - Bounds.Min.Y) * Bounds.Dx() + (x - Bounds.Min.X)];
  }
};

/// Coverage of `polygons` over `region`; parts outside it are ignored.
/// `scratch` is reused between calls to spare allocations.
void Rasterize(const Polygons& polygons, ImageRect region, Mask& out, std::vector<float>& scratch);

/// The part `window` of the coverage over `region`, byte for byte what the
/// whole region's mask holds there: a partial redraw must match a full one.
/// `window` must lie within `region`.
void RasterizeWindow(const Polygons& polygons, ImageRect region, ImageRect window, Mask& out,
                     std::vector<float>& scratch);

}  // namespace kd::ui
