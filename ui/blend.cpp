// blend.cpp - compositing of sRGB colours in linear light.
#include "ui/blend.h"

#include <algorithm>
#include <cmath>

namespace kd::ui {

namespace {

// Standard sRGB decoding on a 0..1 value: below 0.04045 the curve is linear (divide by 12.92),
// above it a 2.4 power with an offset.
double SrgbToLinear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double v) {
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace

Blender::Blender() {
  // Both tables are filled once, so blending needs no pow calls: 256 floats decode each byte, and
  // 16385 bytes encode linear light in steps of 1/16384.
  for (int i = 0; i < 256; ++i) toLinear_[i] = float(SrgbToLinear(i / 255.0));
  for (int i = 0; i <= kSrgbSteps; ++i) {
    toSrgb_[i] = uint8_t(std::lround(LinearToSrgb(double(i) / kSrgbSteps) * 255.0));
  }
}

uint8_t Blender::ToSrgb(float linear) const {
  // Rounds to the nearest step, and the clamp sends values below 0 or above 1 to the end entries;
  // for example 0.5 gives index 8192.
  int i = int(linear * float(kSrgbSteps) + 0.5f);
  return toSrgb_[std::clamp(i, 0, kSrgbSteps)];
}

void Blender::Blend(uint8_t* dst, Color c, uint8_t cov) const {
  const float sa = float(c.A) * float(cov) * (1.0f / (255.0f * 255.0f));
  // For example A = 255 and cov = 128 give sa of about 0.502; zero leaves the pixel untouched, and
  // full opacity copies the colour.
  if (sa <= 0) return;
  if (sa >= 1) {
    dst[0] = c.R;
    dst[1] = c.G;
    dst[2] = c.B;
    dst[3] = 255;
    return;
  }
  const float da = float(dst[3]) * (1.0f / 255.0f);
  // oa is at least sa, which is above zero here, so neither weight divides by zero.
  const float oa = sa + da * (1 - sa);
  // Straight alpha: weight each colour by its own alpha, divide by the result's.
  const float ws = sa / oa, wd = da * (1 - sa) / oa;
  dst[0] = ToSrgb(toLinear_[c.R] * ws + toLinear_[dst[0]] * wd);
  dst[1] = ToSrgb(toLinear_[c.G] * ws + toLinear_[dst[1]] * wd);
  dst[2] = ToSrgb(toLinear_[c.B] * ws + toLinear_[dst[2]] * wd);
  dst[3] = uint8_t(std::lround(oa * 255.0f));
}

void Blender::MakeUniform(Color c, uint8_t cov, Uniform& out) const {
  const float sa = float(c.A) * float(cov) * (1.0f / (255.0f * 255.0f));
  // The destination is taken as opaque, so the weights are sa and 1 - sa and each channel's result
  // depends on its own byte alone.
  const float lr = toLinear_[c.R] * sa, lg = toLinear_[c.G] * sa, lb = toLinear_[c.B] * sa;
  for (int v = 0; v < 256; ++v) {
    const float d = toLinear_[v] * (1 - sa);
    out.R[v] = ToSrgb(lr + d);
    out.G[v] = ToSrgb(lg + d);
    out.B[v] = ToSrgb(lb + d);
  }
}

}  // namespace kd::ui
