// damage.cpp - where two frames differ.
#include "ui/damage.h"

#include <algorithm>
#include <cstring>

namespace kd::ui {

ImageRect ChangedRect(const Image& before, const Image& after) {
  const ImageRect whole{{0, 0}, {after.Width, after.Height}};
  if (before.Width != after.Width || before.Height != after.Height ||
      before.Pixels.size() != after.Pixels.size()) {
    return whole;
  }
  const size_t stride = size_t(after.Width) * 4;
  const uint8_t* a = before.Pixels.data();
  const uint8_t* b = after.Pixels.data();
  auto rowDiffers = [&](int y) { return std::memcmp(a + y * stride, b + y * stride, stride) != 0; };
  int top = 0;
  while (top < after.Height && !rowDiffers(top)) ++top;
  if (top == after.Height) return {};
  int bottom = after.Height;
  while (!rowDiffers(bottom - 1)) --bottom;
  // Columns: the first and last differing pixel of each differing row.
  auto same = [](const uint8_t* ra, const uint8_t* rb, int x) {
    return std::memcmp(ra + x * 4, rb + x * 4, 4) == 0;
  };
  int left = after.Width, right = 0;
  for (int y = top; y < bottom; ++y) {
    const uint8_t* ra = a + y * stride;
    const uint8_t* rb = b + y * stride;
    int x = 0;
    while (x < left && same(ra, rb, x)) ++x;
    if (x == after.Width) continue;  // this row is equal
    left = std::min(left, x);
    int end = after.Width;
    while (end > right && same(ra, rb, end - 1)) --end;
    right = std::max(right, end);
  }
  return {{left, top}, {right, bottom}};
}

}  // namespace kd::ui
