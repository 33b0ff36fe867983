// damage.cpp - where two frames differ.
#include "ui/damage.h"

#include <algorithm>
#include <cstring>

namespace kd::ui {

ImageRect ChangedRect(const Image& before, const Image& after) {
  // A change of width, height or byte count cannot be compared row by row, so the whole of `after`
  // counts as changed.
  if (before.Width != after.Width || before.Height != after.Height ||
      before.Pixels.size() != after.Pixels.size()) {
    return {{0, 0}, {after.Width, after.Height}};
  }
  return ChangedRect(before, after, {0, 0});
}

// Rows are compared with one memcmp of before's stride each; `b` starts at `at` inside `after` and
// steps by after's own stride.
ImageRect ChangedRect(const Image& before, const Image& after, ImagePoint at) {
  const int w = before.Width, h = before.Height;
  const size_t strideA = size_t(w) * 4, strideB = size_t(after.Width) * 4;
  const uint8_t* a = before.Pixels.data();
  const uint8_t* b = after.Pixels.data() + size_t(at.Y) * strideB + size_t(at.X) * 4;
  auto rowA = [&](int y) { return a + size_t(y) * strideA; };
  auto rowB = [&](int y) { return b + size_t(y) * strideB; };
  auto rowDiffers = [&](int y) { return std::memcmp(rowA(y), rowB(y), strideA) != 0; };
  int top = 0;
  while (top < h && !rowDiffers(top)) ++top;
  // Every row is equal, so the rectangle is empty.
  if (top == h) return {};
  // Row `top` is known to differ, so the upward scan below stops at `top + 1` at the latest.
  int bottom = h;
  while (!rowDiffers(bottom - 1)) --bottom;
  // Columns: the first and last differing pixel of each differing row.
  auto same = [](const uint8_t* ra, const uint8_t* rb, int x) {
    return std::memcmp(ra + x * 4, rb + x * 4, 4) == 0;
  };
  int left = w, right = 0;
  for (int y = top; y < bottom; ++y) {
    const uint8_t* ra = rowA(y);
    const uint8_t* rb = rowB(y);
    // The scan stops at the current `left`, since pixels beyond it cannot lower it; `x` reaches
    // `w` only while no differing row has been seen.
    int x = 0;
    while (x < left && same(ra, rb, x)) ++x;
    if (x == w) continue;  // this row is equal
    left = std::min(left, x);
    // Likewise this scan stops at the current `right`.
    int end = w;
    while (end > right && same(ra, rb, end - 1)) --end;
    right = std::max(right, end);
  }
  // Shifted by `at` back into after's pixels.
  return {{at.X + left, at.Y + top}, {at.X + right, at.Y + bottom}};
}

}  // namespace kd::ui
