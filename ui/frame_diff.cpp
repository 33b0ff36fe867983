// frame_diff.cpp - where a frame's drawing changed, told by its items alone.
#include "ui/frame_diff.h"

namespace kd::ui {

namespace {

// How far past a difference to look for the lists to agree again: beyond
// it the rest of both counts as changed, bounding the work of a frame that
// changed everywhere.
constexpr size_t kLookahead = 48;

}  // namespace

ImageRect FrameDiff::Damage(const PaintItems& before, const PaintItems& after, ImagePoint size) {
  const ImageRect whole{{0, 0}, size};
  verified_.assign(after.Clips().size(), -1);
  auto same = [&](size_t i, size_t j) { return SameItem(before, i, after, j, verified_); };
  ImageRect damage;
  auto changed = [&](const PaintItems& items, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) damage = damage.Union(items.Bounds(k).Intersect(whole));
  };
  const size_t n = before.Items().size(), m = after.Items().size();
  size_t i = 0, j = 0;
  while (i < n && j < m && same(i, j)) ++i, ++j;
  size_t endI = n, endJ = m;
  while (endI > i && endJ > j && same(endI - 1, endJ - 1)) --endI, --endJ;
  while (i < endI && j < endJ && damage != whole) {
    if (same(i, j)) {
      ++i, ++j;
      continue;
    }
    // The nearest pair equal again, by the number of items skipped.
    bool found = false;
    for (size_t skip = 1; skip <= kLookahead && !found; ++skip) {
      for (size_t a = 0; a <= skip && !found; ++a) {
        const size_t b = skip - a;
        if (i + a < endI && j + b < endJ && same(i + a, j + b)) {
          changed(before, i, i + a);
          changed(after, j, j + b);
          i += a, j += b;
          found = true;
        }
      }
    }
    if (!found) break;
  }
  if (damage == whole) return whole;
  changed(before, i, endI);
  changed(after, j, endJ);
  return damage;
}

}  // namespace kd::ui
