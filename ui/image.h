// image.h - RGBA images, PNG decoding and resampling.
//
// Pixels are 8-bit sRGB with straight alpha, four bytes each, rows packed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/error.h"
#include "ui/color.h"

namespace kd::ui {

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;

  Color At(int x, int y) const {
    const uint8_t* p = &Pixels[(size_t(y) * Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

/// Decodes a PNG file's bytes into RGBA.
base::Result<Image> DecodePNG(std::span<const uint8_t> bytes);

/// Resamples with a Catmull-Rom cubic kernel to width x height.
base::Result<Image> ResizeCatmullRom(const Image& src, int width, int height);

}  // namespace kd::ui
