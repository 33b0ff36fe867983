// color.h - 8-bit sRGB colours with straight (not premultiplied) alpha.
#pragma once

#include <cstdint>

namespace kd::ui {

struct Color {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

/// 0xRRGGBB, opaque.
constexpr Color Rgb(uint32_t rgb) {
  return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

/// The colour with its alpha replaced.
constexpr Color WithAlpha(Color c, uint8_t a) { return {c.R, c.G, c.B, a}; }

}  // namespace kd::ui
