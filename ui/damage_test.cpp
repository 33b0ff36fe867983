// damage_test.cpp - the rectangle in which two frames differ.
#include "ui/damage.h"

#include <gtest/gtest.h>

namespace kd::ui {
namespace {

Image Filled(int w, int h, uint8_t v) {
  Image img;
  img.Width = w;
  img.Height = h;
  img.Pixels.assign(size_t(w) * h * 4, v);
  return img;
}

void Poke(Image& img, int x, int y, int channel) {
  img.Pixels[(size_t(y) * img.Width + x) * 4 + channel] ^= 0x5A;
}

TEST(ChangedRect, BoundsEveryDifferingPixel) {
  struct Point2 {
    int x, y, channel;
  };
  struct Case {
    const char* name;
    std::vector<Point2> changes;
    ImageRect want;
  } cases[] = {
      {"equal frames", {}, {}},
      {"one pixel", {{5, 3, 0}}, {{5, 3}, {6, 4}}},
      {"alpha alone", {{5, 3, 3}}, {{5, 3}, {6, 4}}},
      {"the corners", {{0, 0, 1}, {19, 9, 2}}, {{0, 0}, {20, 10}}},
      // The left edge from a lower row, the right edge from a higher one.
      {"two rows", {{12, 2, 0}, {4, 7, 0}}, {{4, 2}, {13, 8}}},
      {"last column, middle row", {{19, 5, 0}}, {{19, 5}, {20, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image a = Filled(20, 10, 200), b = a;
    for (const Point2& p : c.changes) Poke(b, p.x, p.y, p.channel);
    EXPECT_EQ(ChangedRect(a, b), c.want);
  }
}

TEST(ChangedRect, ASizeChangeIsTheWholeNewFrame) {
  EXPECT_EQ(ChangedRect(Filled(20, 10, 1), Filled(30, 12, 1)), (ImageRect{{0, 0}, {30, 12}}));
  EXPECT_EQ(ChangedRect(Image{}, Filled(4, 4, 1)), (ImageRect{{0, 0}, {4, 4}}));
}

}  // namespace
}  // namespace kd::ui
