// paint_items.h - a frame's drawing as a flat list of items to compare.
//
// Playing an OpList leaves, in drawing order, every Paint and Text with all
// that decides its pixels: the chain of clips in force (each clip's shape and
// transform), the colour, and for text the glyphs and their transform. Two
// equal items draw the same pixels over the same pixels below, so a frame
// need only be redrawn where items differ. The list owns what it refers to
// (paths and faces by shared pointer, glyphs by copy): the OpList that made
// it may be reset or destroyed while the list is kept for the next frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/color.h"
#include "ui/face.h"
#include "ui/geom.h"
#include "ui/ops.h"
#include "ui/shaper.h"

namespace kd::ui {

class PaintItems {
 public:
  struct Clip {
    ops::ClipShape Shape;
    Affine2D Transform;
    int Parent = -1;    // -1: the clip sits on the whole target
    uint64_t Hash = 0;  // of this clip and every clip below it
    ImageRect Bounds;   // conservative pixels of the whole chain
  };
  struct Item {
    bool IsText = false;
    ui::Color Color;
    int Clip = -1;
    // Text only.
    std::shared_ptr<const ui::Face> Face;
    float PxPerEm = 0;
    Affine2D Transform;
    size_t GlyphBegin = 0, GlyphEnd = 0;  // into Glyphs()
    uint64_t Hash = 0;                    // of the item and its clip chain
  };

  /// Replaces the list with the items of `ops`, keeping the storage.
  void Build(const OpList& ops);

  const std::vector<Item>& Items() const { return items_; }
  const std::vector<Clip>& Clips() const { return clips_; }
  const std::vector<GlyphRun::Glyph>& Glyphs() const { return glyphs_; }

  /// A rectangle holding every pixel that item `i` can touch, anti-aliased
  /// edges included; empty for an item that draws nothing.
  ImageRect Bounds(size_t i) const;

 private:
  struct Recorder;
  std::vector<Clip> clips_;
  std::vector<Item> items_;
  std::vector<GlyphRun::Glyph> glyphs_;
};

/// Whether clip chains `a` of `as` and `b` of `bs` are the same, shape by
/// shape and transform by transform. `verified`, one entry per clip of `bs`
/// and -1 at first, remembers the clip of `as` found equal to each, sparing
/// the walk for the many items that share a chain.
bool SameClip(const PaintItems& as, int a, const PaintItems& bs, int b, std::vector<int>& verified);

/// Whether item `a` of `as` and item `b` of `bs` draw the same pixels. The
/// hash only rules out; equal hashes are verified field by field, so that a
/// collision never leaves stale pixels.
bool SameItem(const PaintItems& as, size_t a, const PaintItems& bs, size_t b,
              std::vector<int>& verified);

}  // namespace kd::ui
