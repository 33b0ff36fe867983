// glyph_cache.h - rendered glyph coverage, kept across frames.
//
// Glyphs are rendered at a quarter-pixel offset grid, so the same glyph at
// the same size and phase is rendered once.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/face.h"

namespace kd::ui {

struct GlyphBitmap {
  int Left = 0;  // offset of the bitmap from the pen's whole-pixel position
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Cov;
};

class GlyphCache {
 public:
  /// The bitmap of `glyph` at `pxPerEm`, with the pen at fraction (fx, fy)
  /// of a pixel (each in quarters, 0..3).
  const GlyphBitmap& Get(const Face& face, int glyph, float pxPerEm, int fx, int fy);

 private:
  struct Key {
    const ui::Face* Face;
    int Glyph;
    float PxPerEm;
    int Phase;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  static constexpr size_t kMaxEntries = 8192;
  std::unordered_map<Key, GlyphBitmap, KeyHash> entries_;
};

}  // namespace kd::ui
