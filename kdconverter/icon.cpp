// icon.cpp - the embedded icon, premultiplied and resampled to each size.
#include "kdconverter/icon.h"

#include <optional>

#include <stb_image_resize.h>

#include "shell/drop_target.h"

extern "C" const uint8_t kd_app_icon_png_begin[];
extern "C" const uint8_t kd_app_icon_png_end[];

namespace kd::app {

namespace {

void premultiply(ui::Image& img) {
  for (size_t i = 0; i + 3 < img.Pixels.size(); i += 4) {
    const unsigned a = img.Pixels[i + 3];
    for (size_t c = 0; c < 3; ++c) img.Pixels[i + c] = uint8_t((img.Pixels[i + c] * a + 127) / 255);
  }
}

// Catmull-Rom over the premultiplied values as they are stored, onto a
// transparent image of the size.
std::optional<ui::Image> resample(const ui::Image& src, int size) {
  ui::Image out;
  out.Width = out.Height = size;
  out.Pixels.assign(size_t(size) * size * 4, 0);
  const int ok = stbir_resize_uint8_generic(
      src.Pixels.data(), src.Width, src.Height, src.Width * 4, out.Pixels.data(), size, size,
      size * 4, 4, 3, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM,
      STBIR_COLORSPACE_LINEAR, nullptr);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::span<const uint8_t> embeddedIcon() { return {kd_app_icon_png_begin, kd_app_icon_png_end}; }

std::vector<ui::Image> iconImages(std::span<const uint8_t> png) {
  base::Result<ui::Image> decoded = ui::DecodePNG(png);
  if (!decoded) return {};
  // Decoding gives straight alpha; the shell keeps premultiplied images.
  ui::Image source = std::move(*decoded);
  premultiply(source);
  std::vector<ui::Image> images;
  for (int size : kIconSizes) {
    std::optional<ui::Image> scaled = resample(source, size);
    if (!scaled) return {};
    images.push_back(std::move(*scaled));
  }
  return images;
}

void applyWindowIcon() {
  std::vector<ui::Image> images = iconImages(embeddedIcon());
  if (images.empty()) return;
  shell::SetWindowIcon(std::move(images));
}

}  // namespace kd::app
