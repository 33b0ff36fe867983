// blend.h - compositing of sRGB colours in linear light.
//
// Pixels hold sRGB bytes with straight alpha. Blending converts to linear
// light through tables, composites "source over" and converts back.
#pragma once

#include <array>
#include <cstdint>

#include "ui/color.h"

namespace kd::ui {

class Blender {
 public:
  Blender();

  /// Blends `c` at coverage `cov` (0..255) over the pixel at `dst`.
  void Blend(uint8_t* dst, Color c, uint8_t cov) const;

  /// Prepares tables for one colour at one coverage over opaque pixels,
  /// where each channel's result depends on that channel alone.
  struct Uniform {
    std::array<uint8_t, 256> R, G, B;
  };
  void MakeUniform(Color c, uint8_t cov, Uniform& out) const;

  float ToLinear(uint8_t v) const { return toLinear_[v]; }
  uint8_t ToSrgb(float linear) const;

 private:
  static constexpr int kSrgbSteps = 16384;
  std::array<float, 256> toLinear_;
  std::array<uint8_t, kSrgbSteps + 1> toSrgb_;
};

}  // namespace kd::ui
