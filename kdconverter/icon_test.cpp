// icon_test.cpp - the window-icon images made from the embedded picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kdconverter/icon.h"
#include "shell/drop_target.h"

namespace kd::app {
namespace {

TEST(Icon, SevenPremultipliedSizesFromTheEmbeddedPicture) {
  const std::span<const uint8_t> png = embeddedIcon();
  ASSERT_GT(png.size(), 8u);
  const std::vector<ui::Image> images = iconImages(png);
  ASSERT_EQ(images.size(), 7u);
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(kIconSizes[i]);
    EXPECT_EQ(images[i].Width, kIconSizes[i]);
    EXPECT_EQ(images[i].Height, kIconSizes[i]);
    int transparent = 0, opaque = 0;
    for (int y = 0; y < images[i].Height; ++y) {
      for (int x = 0; x < images[i].Width; ++x) {
        const ui::Color c = images[i].At(x, y);
        // Premultiplied: no channel above its alpha.
        EXPECT_LE(std::max({c.R, c.G, c.B}), c.A) << x << "," << y;
        transparent += c.A == 0;
        opaque += c.A == 255;
      }
    }
    EXPECT_GT(transparent, 0) << "the rounded corners";
    EXPECT_GT(opaque, images[i].Width * images[i].Height / 2);
  }
  // The centre of the full size is the red play triangle, the corner clear.
  const ui::Color centre = images[6].At(134, 128);
  EXPECT_EQ(centre, ui::Rgb(0xE03137));
  EXPECT_EQ(images[6].At(0, 0).A, 0);
}

// Points deep inside areas of one colour of the picture, as fractions of the
// side: the red play triangle and red arrow and the white disc.
TEST(Icon, ColoursStayInTheirChannelsAtEverySize) {
  struct probe {
    const char* name;
    float x, y;
    ui::Color want;
    int exactFrom;  // the smallest size that shows the colour as drawn
    bool red;
  };
  const probe probes[] = {
      {"play triangle", 0.5f, 0.5f, ui::Rgb(0xE03137), 32, true},
      {"red arrow", 0.78f, 0.78f, ui::Rgb(0xE03137), 128, true},
      {"white disc", 0.3f, 0.5f, ui::Rgb(0xFFFFFF), 16, false},
  };
  const std::vector<ui::Image> images = iconImages(embeddedIcon());
  ASSERT_EQ(images.size(), 7u);
  for (const ui::Image& img : images) {
    for (const probe& p : probes) {
      SCOPED_TRACE(std::to_string(img.Width) + " " + p.name);
      const ui::Color c = img.At(int(p.x * img.Width), int(p.y * img.Height));
      EXPECT_EQ(c.A, 255);
      if (img.Width >= p.exactFrom) {
        EXPECT_NEAR(c.R, p.want.R, 6);
        EXPECT_NEAR(c.G, p.want.G, 6);
        EXPECT_NEAR(c.B, p.want.B, 6);
      }
      // Blurred into its neighbours at the small sizes, red is still red.
      if (p.red) {
        EXPECT_GE(c.R, c.G + 100);
        EXPECT_GE(c.R, c.B + 100);
      }
    }
  }
  // The full size is the picture itself, premultiplied.
  base::Result<ui::Image> source = ui::DecodePNG(embeddedIcon());
  ASSERT_TRUE(source.ok());
  ASSERT_EQ(source->Width, 256);
  int worst = 0;
  for (size_t i = 0; i < source->Pixels.size(); i += 4) {
    const int a = source->Pixels[i + 3];
    for (size_t k = 0; k < 4; ++k) {
      const int want = k == 3 ? a : (source->Pixels[i + k] * a + 127) / 255;
      worst = std::max(worst, std::abs(images[6].Pixels[i + k] - want));
    }
  }
  EXPECT_LE(worst, 1);
}

TEST(Icon, ADamagedPictureGivesNoImages) {
  std::vector<uint8_t> png(embeddedIcon().begin(), embeddedIcon().end());
  png.resize(png.size() / 2);
  EXPECT_TRUE(iconImages(png).empty());
  shell::SetWindowIcon({});
  applyWindowIcon();
  EXPECT_EQ(shell::windowIcons().size(), 7u);
}

}  // namespace
}  // namespace kd::app
