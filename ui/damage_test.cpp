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

// A part cut from the frame before, against the frame after: the renderer
// compares only what it redrew.
TEST(ChangedRect, APartAgainstTheWholeFrame) {
  struct Case {
    const char* name;
    ImageRect part;
    std::vector<ImagePoint> changes;  // in frame pixels
    ImageRect want;
  } cases[] = {
      {"equal", {{3, 2}, {9, 7}}, {}, {}},
      {"a change outside the part is not its business", {{3, 2}, {9, 7}}, {{15, 8}}, {}},
      {"the part's corners", {{3, 2}, {9, 7}}, {{3, 2}, {8, 6}}, {{3, 2}, {9, 7}}},
      {"one pixel inside", {{3, 2}, {9, 7}}, {{5, 4}}, {{5, 4}, {6, 5}}},
      {"the last column of the frame", {{12, 0}, {20, 10}}, {{19, 9}}, {{19, 9}, {20, 10}}},
      {"the whole frame", {{0, 0}, {20, 10}}, {{0, 0}, {19, 9}}, {{0, 0}, {20, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image after = Filled(20, 10, 200);
    // Distinct pixels, so that a part compared at the wrong place differs.
    for (size_t i = 0; i < after.Pixels.size(); ++i) after.Pixels[i] = uint8_t(i * 7);
    Image part = Filled(c.part.Dx(), c.part.Dy(), 0);
    for (int y = 0; y < part.Height; ++y) {
      for (int x = 0; x < part.Width; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          part.Pixels[(size_t(y) * part.Width + x) * 4 + ch] =
              after.Pixels[(size_t(y + c.part.Min.Y) * after.Width + x + c.part.Min.X) * 4 + ch];
        }
      }
    }
    for (ImagePoint p : c.changes) Poke(after, p.X, p.Y, 1);
    EXPECT_EQ(ChangedRect(part, after, c.part.Min), c.want);
  }
}

}  // namespace
}  // namespace kd::ui
