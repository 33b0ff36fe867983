// paint_items.cpp - a frame's drawing as a flat list of items to compare.
#include "ui/paint_items.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <variant>

#include "ui/op_walk.h"
#include "ui/outline.h"

namespace kd::ui {

namespace {

// Floats compare by their bits: equal bits compute equal pixels, and a NaN
// equals itself rather than making every frame differ.
static_assert(sizeof(Affine2D) == 6 * sizeof(float) && sizeof(Point) == 2 * sizeof(float));

// The mixing depends on order, so hashing a then b differs from hashing b then a.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// Going by the bit pattern, 0.0f and -0.0f hash as different values.
uint64_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

uint64_t HashFloats(uint64_t h, const float* f, size_t n) {
  for (size_t i = 0; i < n; ++i) h = Mix(h, Bits(f[i]));
  return h;
}

uint64_t HashRect(uint64_t h, const Rect& r) {
  return Mix(Mix(Mix(Mix(h, Bits(r.Min.X)), Bits(r.Min.Y)), Bits(r.Max.X)), Bits(r.Max.Y));
}

uint64_t HashPath(uint64_t h, const Path* p) {
  // A null path still mixes in a value, so it does not hash as if the path were missing from the
  // chain.
  if (p == nullptr) return Mix(h, 0);
  // Verbs are hashed first, then each point as two floats, read in place as the static_assert
  // allows.
  for (Path::Verb v : p->Verbs()) h = Mix(h, uint64_t(v));
  return HashFloats(h, reinterpret_cast<const float*>(p->Points().data()), p->Points().size() * 2);
}

uint64_t HashShape(const ops::ClipShape& shape) {
  // The alternative's index is mixed in first, so a rectangle and a rounded rectangle with the
  // same bounds hash apart.
  uint64_t h = Mix(0, shape.index());
  return std::visit(
      [&](const auto& s) -> uint64_t {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, ops::ClipRectangle>) {
          return HashRect(h, s.Bounds);
        } else if constexpr (std::is_same_v<T, ops::ClipRoundRect>) {
          return Mix(HashRect(h, s.Bounds), Bits(s.Radius));
        } else if constexpr (std::is_same_v<T, ops::ClipPath>) {
          return HashPath(h, s.Path.get());
        } else {
          return Mix(HashPath(h, s.Path.get()), Bits(s.Width));
        }
      },
      shape);
}

uint64_t HashTransform(uint64_t h, const Affine2D& t) {
  // This reads all six coefficients in place, which the static_assert on Affine2D's size permits.
  return HashFloats(h, reinterpret_cast<const float*>(&t), 6);
}

bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

bool SameTransform(const Affine2D& a, const Affine2D& b) { return SameBits(&a, &b, sizeof a); }

bool SameRect(const Rect& a, const Rect& b) { return SameBits(&a, &b, sizeof a); }

bool SamePath(const Path* a, const Path* b) {
  // The same object, or both null, is equal without reading any points.
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  // Verb vectors compare by value; points compare bitwise, so NaN points match themselves.
  return a->Verbs() == b->Verbs() && a->Points().size() == b->Points().size() &&
         SameBits(a->Points().data(), b->Points().data(), a->Points().size() * sizeof(Point));
}

bool SameShape(const ops::ClipShape& a, const ops::ClipShape& b) {
  // Checking the index first means the std::get below always finds type T in b.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& s) -> bool {
        using T = std::decay_t<decltype(s)>;
        const T& o = std::get<T>(b);
        if constexpr (std::is_same_v<T, ops::ClipRectangle>) {
          return SameRect(s.Bounds, o.Bounds);
        } else if constexpr (std::is_same_v<T, ops::ClipRoundRect>) {
          return SameRect(s.Bounds, o.Bounds) && Bits(s.Radius) == Bits(o.Radius);
        } else if constexpr (std::is_same_v<T, ops::ClipPath>) {
          return SamePath(s.Path.get(), o.Path.get());
        } else {
          return SamePath(s.Path.get(), o.Path.get()) && Bits(s.Width) == Bits(o.Width);
        }
      },
      a);
}

// Far beyond any target, yet safe to offset and intersect.
constexpr ImageRect kEverywhere{{-(1 << 28), -(1 << 28)}, {1 << 28, 1 << 28}};

// The pixels a glyph's bitmap or outline can touch.
ImageRect GlyphPixels(const Face& face, float pxPerEm, const GlyphRun::Glyph& g,
                      const Affine2D& t) {
  // This holds only for an unrotated, unskewed transform with equal positive scale on both axes,
  // which is the case for plain text and offsets.
  if (t.B == 0 && t.D == 0 && t.A == t.E && t.A > 0) {
    // The rasteriser's path for plain text: a bitmap at the pen's whole
    // pixel and quarter phase. One pixel of margin covers that rounding.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A glyph with no box, such as a space, touches no pixels.
    if (!stbtt_GetGlyphBox(&face.Info(), g.Index, &x0, &y0, &x1, &y1)) return {};
    // The transform's scale is folded into the pixel size, since the bitmap is rasterised at that
    // size.
    const float s = face.Scale(pxPerEm * t.A);
    const Point pos = t.Transform(g.Pos);
    // The font's top y1 maps to the smaller pixel y: pos.Y - y1*s is the upper edge.
    return OuterPixels({{pos.X + float(x0) * s - 1, pos.Y - float(y1) * s - 1},
                        {pos.X + float(x1) * s + 1, pos.Y - float(y0) * s + 1}});
  }
  // Rotated or skewed text fills the outline, the very path the rasteriser
  // fills: bound every point of it, control points included.
  const Path path = GlyphPath(face, g.Index, g.Pos, face.Scale(pxPerEm));
  if (path.Empty()) return {};
  const Rect box = t.TransformRect(PathBounds(path));
  return OuterPixels({{box.Min.X - 1, box.Min.Y - 1}, {box.Max.X + 1, box.Max.Y + 1}});
}

}  // namespace

// The walk calls this visitor in drawing order; stack holds indices into clips_, innermost last.
struct PaintItems::Recorder : OpVisitor {
  PaintItems& out;
  std::vector<int> stack;  // the clips in force

  explicit Recorder(PaintItems& items) : out(items) {}

  // -1 stands for no clip, matching Clip::Parent and Item::Clip.
  int Top() const { return stack.empty() ? -1 : stack.back(); }

  void PushClip(const ops::ClipShape& shape, const Affine2D& t) override {
    // Every push appends a new Clip, even one equal to an earlier clip; equality is found later by
    // SameClip.
    const int parent = Top();
    const uint64_t below = parent < 0 ? 0 : out.clips_[size_t(parent)].Hash;
    const ImageRect within = parent < 0 ? kEverywhere : out.clips_[size_t(parent)].Bounds;
    // The hash chains the parent's hash, this shape and its transform, and the bounds narrow the
    // parent's bounds to this shape's pixels.
    Clip c{shape, t, parent, HashTransform(Mix(below, HashShape(shape)), t),
           within.Intersect(OuterPixels(ShapeBounds(shape, t)))};
    stack.push_back(int(out.clips_.size()));
    out.clips_.push_back(std::move(c));
  }

  void PopClip() override {
    // A pop with no clip pushed is ignored.
    if (!stack.empty()) stack.pop_back();
  }

  uint64_t ClipHash() const { return Top() < 0 ? 0 : out.clips_[size_t(Top())].Hash; }

  static uint64_t HashColor(uint64_t h, Color c) {
    // The four channels are packed into one value with R in the low byte, so any change of channel
    // or alpha changes the hash.
    return Mix(h, uint64_t(c.R) | uint64_t(c.G) << 8 | uint64_t(c.B) << 16 | uint64_t(c.A) << 24);
  }

  // Items that draw nothing are left out: they cannot change a pixel.
  void Paint(Color c) override {
    if (c.A == 0) return;
    Item item;
    item.Color = c;
    item.Clip = Top();
    // Paints mix in 1 and text mixes in 2, so a paint and a text under the same clip hash apart.
    item.Hash = HashColor(Mix(ClipHash(), 1), c);
    out.items_.push_back(std::move(item));
  }

  void Text(const GlyphRun& run, const Affine2D& t, Color c) override {
    // A run without a face, or a fully transparent one, is left out.
    if (!run.Face || c.A == 0) return;
    Item item;
    item.IsText = true;
    item.Color = c;
    item.Clip = Top();
    item.Face = run.Face;
    item.PxPerEm = run.PxPerEm;
    item.Transform = t;
    // The glyphs are copied into the shared glyphs_, and the item keeps only its range
    // [GlyphBegin, GlyphEnd).
    item.GlyphBegin = out.glyphs_.size();
    uint64_t h = HashTransform(HashColor(Mix(ClipHash(), 2), c), t);
    // The face is hashed by address, so two separate Face objects never count as the same.
    h = Mix(Mix(h, uint64_t(reinterpret_cast<uintptr_t>(run.Face.get()))), Bits(run.PxPerEm));
    for (const GlyphRun::Glyph& g : run.Glyphs) {
      out.glyphs_.push_back(g);
      h = Mix(Mix(Mix(h, uint64_t(uint32_t(g.Index))), Bits(g.Pos.X)), Bits(g.Pos.Y));
    }
    item.GlyphEnd = out.glyphs_.size();
    item.Hash = h;
    out.items_.push_back(std::move(item));
  }
};

void PaintItems::Build(const OpList& ops) {
  // clear keeps capacity, so rebuilding each frame reuses the storage.
  clips_.clear();
  items_.clear();
  glyphs_.clear();
  Recorder r(*this);
  WalkOps(ops, r);
}

ImageRect PaintItems::Bounds(size_t i) const {
  const Item& item = items_[i];
  // A paint fills its whole clip chain's bounds; with no clip that is kEverywhere.
  const ImageRect clip = item.Clip < 0 ? kEverywhere : clips_[size_t(item.Clip)].Bounds;
  if (!item.IsText || clip.Empty()) return clip;
  ImageRect glyphs;
  for (size_t g = item.GlyphBegin; g < item.GlyphEnd; ++g) {
    // Text is bounded by the union of its glyphs' pixels, then cut to the clip.
    glyphs = glyphs.Union(GlyphPixels(*item.Face, item.PxPerEm, glyphs_[g], item.Transform));
  }
  return glyphs.Intersect(clip);
}

bool SameClip(const PaintItems& as, int a, const PaintItems& bs, int b,
              std::vector<int>& verified) {
  // A negative index means no clip; the chains are equal only when both have none.
  if (a < 0 || b < 0) return a == b;
  // This is a cache hit: clip b was already found equal to this same a.
  if (verified[size_t(b)] == a) return true;
  const PaintItems::Clip& ca = as.Clips()[size_t(a)];
  const PaintItems::Clip& cb = bs.Clips()[size_t(b)];
  // The hash rejects cheaply; equal hashes are checked exactly, recursing down the parents.
  if (ca.Hash != cb.Hash || !SameTransform(ca.Transform, cb.Transform) ||
      !SameShape(ca.Shape, cb.Shape) || !SameClip(as, ca.Parent, bs, cb.Parent, verified)) {
    return false;
  }
  // Only a success is cached; a failed pair is checked again the next time it is asked.
  verified[size_t(b)] = a;
  return true;
}

bool SameItem(const PaintItems& as, size_t a, const PaintItems& bs, size_t b,
              std::vector<int>& verified) {
  const PaintItems::Item& x = as.Items()[a];
  const PaintItems::Item& y = bs.Items()[b];
  if (x.Hash != y.Hash || x.IsText != y.IsText || x.Color != y.Color) return false;
  if (x.IsText) {
    const size_t n = x.GlyphEnd - x.GlyphBegin;
    // Faces compare by pointer, as in the hash.
    if (x.Face != y.Face || Bits(x.PxPerEm) != Bits(y.PxPerEm) ||
        !SameTransform(x.Transform, y.Transform) || y.GlyphEnd - y.GlyphBegin != n) {
      return false;
    }
    for (size_t i = 0; i < n; ++i) {
      const GlyphRun::Glyph& g = as.Glyphs()[x.GlyphBegin + i];
      const GlyphRun::Glyph& h = bs.Glyphs()[y.GlyphBegin + i];
      if (g.Index != h.Index || !SameBits(&g.Pos, &h.Pos, sizeof g.Pos)) return false;
    }
  }
  // The clip chain is compared last, after the item's own fields.
  return SameClip(as, x.Clip, bs, y.Clip, verified);
}

}  // namespace kd::ui
