// image_test.cpp - PNG decoding and resampling.
#include "ui/image.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace kd::ui {
namespace {

// Gathers the chunks stb_image_write hands to the callback into one vector, so DecodePNG can be
// fed without a file.
std::vector<uint8_t> EncodePNG(const Image& img) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, img.Width, img.Height, 4, img.Pixels.data(), img.Width * 4);
  return out;
}

// Colour channels vary with x and y, and alpha alternates between 128 and 255, so a byte-exact
// round trip shows that partly transparent pixels keep their colour values.
Image Checker(int w, int h) {
  Image img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &img.Pixels[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 40);
      p[1] = uint8_t(y * 40);
      p[2] = 200;
      p[3] = (x + y) % 2 ? 255 : 128;
    }
  }
  return img;
}

TEST(Image, DecodesWhatWasEncoded) {
  Image src = Checker(5, 3);
  auto png = DecodePNG(EncodePNG(src));
  ASSERT_TRUE(png.ok()) << png.error().text();
  EXPECT_EQ(png->Width, 5);
  EXPECT_EQ(png->Height, 3);
  // PNG is lossless, so every byte must survive.
  EXPECT_EQ(png->Pixels, src.Pixels);
}

TEST(Image, RejectsWhatIsNoPNG) {
  // A valid PNG whose first 40 bytes make the truncated case.
  std::vector<uint8_t> bytes = EncodePNG(Checker(4, 4));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut short", {bytes.begin(), bytes.begin() + 40}},
      {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto png = DecodePNG(c.bytes);
    ASSERT_FALSE(png.ok());
    // Every failure must carry the "png: " prefix that DecodePNG puts on its errors.
    EXPECT_NE(png.error().text().find("png: "), std::string::npos);
  }
}

TEST(Image, ResizeKeepsAUniformColourAndScales) {
  Image flat{8, 8, {}};
  for (int i = 0; i < 64; ++i) flat.Pixels.insert(flat.Pixels.end(), {30, 120, 220, 255});
  // Sizes above and below the 8 x 8 source; a uniform input must stay within 1 of its colour, with
  // alpha exact.
  for (int size : {16, 32, 48, 256, 3}) {
    SCOPED_TRACE(size);
    auto out = ResizeCatmullRom(flat, size, size);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->Width, size);
    ASSERT_EQ(out->Pixels.size(), size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        Color c = out->At(x, y);
        EXPECT_NEAR(c.R, 30, 1);
        EXPECT_NEAR(c.B, 220, 1);
        EXPECT_EQ(c.A, 255);
      }
    }
  }
  // A zero target width and an empty source both fail.
  EXPECT_FALSE(ResizeCatmullRom(flat, 0, 4).ok());
  EXPECT_FALSE(ResizeCatmullRom(Image{}, 4, 4).ok());
}

}  // namespace
}  // namespace kd::ui
