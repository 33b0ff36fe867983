// raster.cpp - draws an OpList into an RGBA image on the CPU.
//
// [SECTION] Clip stack
// [SECTION] Painting
// [SECTION] Text
// [SECTION] Entry
//
// Each clip on the stack is the intersection of all clips below it: a pixel
// rectangle and, unless every clip so far was a whole-pixel rectangle, a
// coverage mask. Paint fills the top clip; uniform areas take a per-colour
// table, mask edges the general blend. A region's redraw keeps each clip's
// rectangle as a full frame has it, so that masks come out the same, and
// draws only its part within the region.
#include "ui/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui/blend.h"
#include "ui/coverage.h"
#include "ui/face.h"
#include "ui/glyph_cache.h"
#include "ui/op_walk.h"
#include "ui/outline.h"
#include "ui/shaper.h"

namespace kd::ui {

namespace {

struct Clip {
  ImageRect Frame;                       // the clip's rectangle in a full frame
  ImageRect Bounds;                      // Frame within the region drawn
  std::shared_ptr<const ui::Mask> Mask;  // covers Bounds; none: fully covered
};

bool IsWhole(float v) { return std::fabs(v - std::round(v)) < 1e-4f; }

}  // namespace

struct Rasterizer::State : OpVisitor {
  Blender blender;
  GlyphCache glyphs;
  std::vector<float> scratch;
  Image* target = nullptr;
  bool opaque = true;  // every target pixel has alpha 255
  std::vector<Clip> clips;

  const Clip& Top() const { return clips.back(); }

  // [SECTION] Clip stack

  void PushClip(const ops::ClipShape& shape, const Affine2D& t) override {
    const Clip& parent = Top();
    if (auto* r = std::get_if<ops::ClipRectangle>(&shape); r && t.B == 0 && t.D == 0) {
      Rect tr = t.TransformRect(r->Bounds);
      if (IsWhole(tr.Min.X) && IsWhole(tr.Min.Y) && IsWhole(tr.Max.X) && IsWhole(tr.Max.Y)) {
        ImageRect pr{{int(std::round(tr.Min.X)), int(std::round(tr.Min.Y))},
                     {int(std::round(tr.Max.X)), int(std::round(tr.Max.Y))}};
        clips.push_back({parent.Frame.Intersect(pr), parent.Bounds.Intersect(pr), parent.Mask});
        return;
      }
    }
    // Outside the region nothing is drawn: spare the flattening.
    if (parent.Bounds.Intersect(OuterPixels(ShapeBounds(shape, t))).Empty()) {
      clips.push_back({});
      return;
    }
    Polygons poly = Outline(shape, t);
    const ImageRect frame = parent.Frame.Intersect(OuterPixels(poly.Bounds()));
    const ImageRect bounds = parent.Bounds.Intersect(frame);
    if (bounds.Empty() || poly.Contours.empty()) {
      clips.push_back({});
      return;
    }
    auto mask = std::make_shared<Mask>();
    RasterizeWindow(poly, frame, bounds, *mask, scratch);
    if (parent.Mask) {
      for (int y = bounds.Min.Y; y < bounds.Max.Y; ++y) {
        uint8_t* row = &mask->Cov[size_t(y - bounds.Min.Y) * bounds.Dx()];
        for (int x = bounds.Min.X; x < bounds.Max.X; ++x) {
          uint8_t& c = row[x - bounds.Min.X];
          c = uint8_t((c * parent.Mask->At(x, y) + 127) / 255);
        }
      }
    }
    clips.push_back({frame, bounds, std::move(mask)});
  }

  static Polygons Outline(const ops::ClipShape& shape, const Affine2D& t) {
    return std::visit(
        [&](const auto& s) -> Polygons {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, ops::ClipRectangle>) {
            return FillOutline(RoundRectPath(s.Bounds, 0), t);
          } else if constexpr (std::is_same_v<T, ops::ClipRoundRect>) {
            return FillOutline(RoundRectPath(s.Bounds, s.Radius), t);
          } else if constexpr (std::is_same_v<T, ops::ClipPath>) {
            return s.Path ? FillOutline(*s.Path, t) : Polygons{};
          } else {
            return s.Path ? StrokeOutline(*s.Path, s.Width, t) : Polygons{};
          }
        },
        shape);
  }

  void PopClip() override {
    if (clips.size() > 1) clips.pop_back();
  }

  // [SECTION] Painting

  uint8_t* PixelAt(int x, int y) const {
    return &target->Pixels[(size_t(y) * target->Width + x) * 4];
  }

  void Paint(Color c) override {
    const Clip& clip = Top();
    if (clip.Bounds.Empty() || c.A == 0) return;
    const ImageRect& b = clip.Bounds;
    const uint32_t solid = uint32_t(c.R) | uint32_t(c.G) << 8 | uint32_t(c.B) << 16 | 0xFF000000u;
    // Whole coverage of a translucent colour over opaque pixels is a
    // per-channel table; partial coverage takes the general blend.
    Blender::Uniform table;
    const bool useTable = c.A != 255 && opaque;
    if (useTable) blender.MakeUniform(c, 255, table);
    const Mask* mask = clip.Mask.get();
    const int dx = b.Dx();
    for (int y = b.Min.Y; y < b.Max.Y; ++y) {
      uint8_t* p = PixelAt(b.Min.X, y);
      if (mask == nullptr) {
        // The common case of plain rectangles, kept free of branches.
        if (c.A == 255) {
          for (int x = 0; x < dx; ++x) std::memcpy(p + 4 * x, &solid, 4);
        } else if (useTable) {
          for (int x = 0; x < dx; ++x, p += 4) {
            p[0] = table.R[p[0]];
            p[1] = table.G[p[1]];
            p[2] = table.B[p[2]];
          }
        } else {
          for (int x = 0; x < dx; ++x, p += 4) blender.Blend(p, c, 255);
        }
        continue;
      }
      const uint8_t* m = &mask->Cov[size_t(y - mask->Bounds.Min.Y) * mask->Bounds.Dx() +
                                    (b.Min.X - mask->Bounds.Min.X)];
      for (int x = 0; x < dx; ++x, p += 4) {
        const uint8_t cov = m[x];
        if (cov == 0) continue;
        if (cov == 255) {
          if (c.A == 255) {
            std::memcpy(p, &solid, 4);
            continue;
          }
          if (useTable) {
            p[0] = table.R[p[0]];
            p[1] = table.G[p[1]];
            p[2] = table.B[p[2]];
            continue;
          }
        }
        blender.Blend(p, c, cov);
      }
    }
  }

  // [SECTION] Text

  void Text(const GlyphRun& run, const Affine2D& t, Color c) override {
    if (!run.Face || c.A == 0) return;
    if (!(t.B == 0 && t.D == 0 && t.A == t.E && t.A > 0)) {
      TextOutlines(run, t, c);
      return;
    }
    const Clip& clip = Top();
    if (clip.Bounds.Empty()) return;
    const float px = run.PxPerEm * t.A;
    for (const GlyphRun::Glyph& g : run.Glyphs) {
      const Point pos = t.Transform(g.Pos);
      const float fx = std::floor(pos.X), fy = std::floor(pos.Y);
      int qx = int(std::lround((pos.X - fx) * 4)), qy = int(std::lround((pos.Y - fy) * 4));
      int ix = int(fx), iy = int(fy);
      if (qx == 4) {
        qx = 0;
        ++ix;
      }
      if (qy == 4) {
        qy = 0;
        ++iy;
      }
      const GlyphBitmap& bmp = glyphs.Get(*run.Face, g.Index, px, qx, qy);
      const ImageRect area{{ix + bmp.Left, iy + bmp.Top},
                           {ix + bmp.Left + bmp.Width, iy + bmp.Top + bmp.Height}};
      const ImageRect r = area.Intersect(clip.Bounds);
      for (int y = r.Min.Y; y < r.Max.Y; ++y) {
        const uint8_t* src = &bmp.Cov[size_t(y - area.Min.Y) * bmp.Width + (r.Min.X - area.Min.X)];
        uint8_t* p = PixelAt(r.Min.X, y);
        for (int x = r.Min.X; x < r.Max.X; ++x, ++src, p += 4) {
          uint8_t cov = *src;
          if (cov == 0) continue;
          if (clip.Mask) cov = uint8_t((cov * clip.Mask->At(x, y) + 127) / 255);
          blender.Blend(p, c, cov);
        }
      }
    }
  }

  // Rotated or skewed text: fill the glyph outlines.
  void TextOutlines(const GlyphRun& run, const Affine2D& t, Color c) {
    const float scale = run.Face->Scale(run.PxPerEm);
    for (const GlyphRun::Glyph& g : run.Glyphs) {
      Path path = GlyphPath(*run.Face, g.Index, g.Pos, scale);
      if (path.Empty()) continue;
      PushClip(ops::ClipPath{std::make_shared<const Path>(std::move(path))}, t);
      Paint(c);
      PopClip();
    }
  }
};

// [SECTION] Entry

Rasterizer::Rasterizer() : state_(std::make_unique<State>()) {}

Rasterizer::~Rasterizer() = default;

void Rasterizer::Render(const OpList& ops, ImagePoint size, Color clear, Image& out) {
  size.X = std::max(0, size.X);
  size.Y = std::max(0, size.Y);
  out.Width = size.X;
  out.Height = size.Y;
  out.Pixels.resize(size_t(size.X) * size.Y * 4);
  RenderRegion(ops, {{0, 0}, size}, clear, out);
}

void Rasterizer::RenderRegion(const OpList& ops, ImageRect region, Color clear, Image& out) {
  const ImageRect whole{{0, 0}, {out.Width, out.Height}};
  region = region.Intersect(whole);
  if (region.Empty()) return;
  const uint8_t px[4] = {clear.R, clear.G, clear.B, clear.A};
  const size_t stride = size_t(out.Width) * 4, bytes = size_t(region.Dx()) * 4;
  uint8_t* first = &out.Pixels[size_t(region.Min.Y) * stride + size_t(region.Min.X) * 4];
  // Doubling copies fill the first row in a few large moves; the other rows
  // copy it.
  std::memcpy(first, px, 4);
  for (size_t done = 4; done < bytes; done *= 2) {
    std::memcpy(first + done, first, std::min(done, bytes - done));
  }
  for (int y = 1; y < region.Dy(); ++y) std::memcpy(first + y * stride, first, bytes);
  State& s = *state_;
  s.target = &out;
  s.opaque = clear.A == 255;
  s.clips.assign(1, Clip{whole, region, nullptr});
  WalkOps(ops, s);
  s.target = nullptr;
}

}  // namespace kd::ui
