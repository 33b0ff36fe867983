// coverage_test.cpp - a window of a mask holds the whole mask's bytes.
//
// A region's redraw computes only the window of a clip's mask that it needs;
// its pixels must come out exactly as in a full frame.
#include "ui/coverage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kd::ui {
namespace {

// Pixels of `window` in which its mask and the whole region's differ.
int Differences(const Polygons& poly, ImageRect region, ImageRect window) {
  std::vector<float> scratch;
  Mask whole, part;
  Rasterize(poly, region, whole, scratch);
  RasterizeWindow(poly, region, window, part, scratch);
  EXPECT_EQ(part.Bounds, window);
  int n = 0;
  for (int y = window.Min.Y; y < window.Max.Y; ++y) {
    for (int x = window.Min.X; x < window.Max.X; ++x) n += part.At(x, y) != whole.At(x, y);
  }
  return n;
}

TEST(RasterizeWindow, HoldsTheWholeMasksBytes) {
  Path star;
  star.MoveTo({50, 2.5f});
  star.LineTo({79.3f, 95.1f});
  star.LineTo({2.4f, 37.7f});
  star.LineTo({97.6f, 37.7f});
  star.LineTo({20.7f, 95.1f});
  star.Close();
  Path curve;
  curve.MoveTo({3.3f, 70});
  curve.CubeTo({30, -40}, {70, 140}, {96.6f, 20});
  struct Case {
    const char* name;
    Polygons poly;
    ImageRect window;
  } cases[] = {
      {"a rounded rectangle cut at a corner",
       FillOutline(RoundRectPath({{3.3f, 2.7f}, {88.1f, 81.9f}}, 21.3f), Affine2D{}),
       {{1, 1}, {20, 17}}},
      {"a rounded rectangle cut inside",
       FillOutline(RoundRectPath({{3.3f, 2.7f}, {88.1f, 81.9f}}, 21.3f), Affine2D{}),
       {{30, 40}, {60, 41}}},
      {"a star filled by the non-zero rule, right part",
       FillOutline(star, Affine2D{}),
       {{51, 10}, {98, 96}}},
      {"a star, one pixel", FillOutline(star, Affine2D{}), {{50, 50}, {51, 51}}},
      {"a scaled stroke, lower half",
       StrokeOutline(curve, 2.5f, Affine2D::Scale({0, 0}, {1.37f, 1.37f})),
       {{0, 60}, {133, 110}}},
      {"far from the origin",
       FillOutline(RoundRectPath({{1000.37f, 2000.11f}, {1300.5f, 2100.9f}}, 9),
                   Affine2D::Offset({0.25f, 0.5f})),
       {{1200, 2050}, {1301, 2102}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageRect region = OuterPixels(c.poly.Bounds());
    EXPECT_EQ(Differences(c.poly, region, c.window.Intersect(region)), 0);
    EXPECT_EQ(Differences(c.poly, region, region), 0);
  }
}

// Sums taken from another origin round the other way in a few pixels out of
// a million; a seeded sweep finds them.
TEST(RasterizeWindow, HoldsTheWholeMasksBytesForManyPolygons) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0, 300);
  int differing = 0;
  for (int i = 0; i < 3000; ++i) {
    Polygons poly;
    std::vector<Point> contour;
    const int corners = 3 + int(rng() % 6);
    for (int k = 0; k < corners; ++k) {
      contour.push_back({coord(rng) + 0.37f, coord(rng) * 0.8f + 0.11f});
    }
    poly.Contours.push_back(std::move(contour));
    const ImageRect region = OuterPixels(poly.Bounds());
    const int x = region.Min.X + int(rng() % unsigned(region.Dx()));
    const int y = region.Min.Y + int(rng() % unsigned(region.Dy()));
    const ImageRect window{{x, y},
                           {std::min(region.Max.X, x + 1 + int(rng() % 80)),
                            std::min(region.Max.Y, y + 1 + int(rng() % 80))}};
    differing += Differences(poly, region, window);
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace kd::ui
