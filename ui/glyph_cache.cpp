// glyph_cache.cpp - rendered glyph coverage, kept across frames.
#include "ui/glyph_cache.h"

#include <bit>
#include <functional>

namespace kd::ui {

// Combines the four key fields by multiplying by 31 and adding; the float size is hashed by its
// bit pattern.
size_t GlyphCache::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<const void*>()(k.Face);
  h = h * 31 + std::hash<int>()(k.Glyph);
  h = h * 31 + std::hash<uint32_t>()(std::bit_cast<uint32_t>(k.PxPerEm));
  return h * 31 + std::hash<int>()(k.Phase);
}

const GlyphBitmap& GlyphCache::Get(const Face& face, int glyph, float pxPerEm, int fx, int fy) {
  // Phase packs the two quarter-pixel fractions into 0..15, e.g. fx 2 and fy 3 give 11.
  Key key{&face, glyph, pxPerEm, fx * 4 + fy};
  auto it = entries_.find(key);
  if (it != entries_.end()) return it->second;
  // A full cache starts over rather than tracking use.
  if (entries_.size() >= kMaxEntries) entries_.clear();
  GlyphBitmap bmp;
  const float scale = face.Scale(pxPerEm);
  // Quarters become the subpixel shift: fx 2 is a 0.5 px shift.
  const float sx = float(fx) / 4, sy = float(fy) / 4;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&face.Info(), glyph, scale, scale, sx, sy, &x0, &y0, &x1, &y1);
  bmp.Left = x0;
  bmp.Top = y0;
  bmp.Width = std::max(0, x1 - x0);
  bmp.Height = std::max(0, y1 - y0);
  // An empty box gives Width or Height 0 and an empty Cov, and stb_truetype is not asked to render
  // it.
  bmp.Cov.assign(size_t(bmp.Width) * bmp.Height, 0);
  if (bmp.Width > 0 && bmp.Height > 0) {
    stbtt_MakeGlyphBitmapSubpixel(&face.Info(), bmp.Cov.data(), bmp.Width, bmp.Height, bmp.Width,
                                  scale, scale, sx, sy, glyph);
  }
  return entries_.emplace(key, std::move(bmp)).first->second;
}

}  // namespace kd::ui
