// raster.h - draws an OpList into an RGBA image on the CPU.
//
// Anti-aliased, non-zero fill, with a clip stack. Colours are sRGB with
// straight alpha and are blended in linear light. Glyph bitmaps are cached
// across frames, so keep one Rasterizer per target.
#pragma once

#include <memory>

#include "ui/color.h"
#include "ui/geom.h"
#include "ui/image.h"
#include "ui/ops.h"

namespace kd::ui {

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  /// Clears `out` to size with `clear`, then draws `ops` into it.
  void Render(const OpList& ops, ImagePoint size, Color clear, Image& out);
  /// Redraws only `region` of `out`, which keeps its size and every pixel
  /// outside: the region is cleared and drawn into exactly as Render would.
  void RenderRegion(const OpList& ops, ImageRect region, Color clear, Image& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kd::ui
