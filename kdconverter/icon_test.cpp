// icon_test.cpp - the window-icon images made from the embedded picture.
#include <gtest/gtest.h>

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
