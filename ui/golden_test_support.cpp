// golden_test_support.cpp - a rendered image against a stored PNG.
#include "ui/golden_test_support.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace kd::ui {

// Largest difference allowed in any one channel of any pixel.
constexpr int kTolerance = 2;

void ExpectGolden(const std::string& folder, const std::string& name, const Image& img) {
  SCOPED_TRACE(name);
  const std::string path = folder + "/" + name + ".png";
  // Any non-empty value writes the image as the golden and skips the comparison.
  if (const char* update = std::getenv("KD_UPDATE_GOLDENS"); update && *update) {
    ASSERT_TRUE(
        stbi_write_png(path.c_str(), img.Width, img.Height, 4, img.Pixels.data(), img.Width * 4));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path;
  // Reads the whole file into memory for DecodePNG.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto golden = DecodePNG(bytes);
  ASSERT_TRUE(golden.ok()) << golden.error().text();
  // Sizes must match before the loop, since At indexes the golden with the image's coordinates.
  ASSERT_EQ(golden->Width, img.Width);
  ASSERT_EQ(golden->Height, img.Height);
  // Tracks the largest channel difference and the first pixel, in row order, where it occurs; the
  // strict > keeps that first one.
  int worst = 0, wx = 0, wy = 0;
  for (int y = 0; y < img.Height; ++y) {
    for (int x = 0; x < img.Width; ++x) {
      Color a = img.At(x, y), b = golden->At(x, y);
      int d = std::max(
          {std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B), std::abs(a.A - b.A)});
      if (d > worst) {
        worst = d;
        wx = x;
        wy = y;
      }
    }
  }
  EXPECT_LE(worst, kTolerance) << "largest difference at (" << wx << ", " << wy << ")";
}

}  // namespace kd::ui
