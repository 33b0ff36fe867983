// image.cpp - PNG decoding and Catmull-Rom resampling.
#include "ui/image.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <climits>
#include <cstring>
#include <memory>

namespace kd::ui {

base::Result<Image> DecodePNG(std::span<const uint8_t> bytes) {
  // stb_image takes the length as an int, so larger inputs are refused before the cast.
  if (bytes.size() > size_t(INT_MAX)) return base::Error::Fail("png: file too large");
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb_image convert any source format to RGBA; the unique_ptr frees
  // the buffer on every return path.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4),
      stbi_image_free);
  if (!pixels) return base::Error::Fail(std::string("png: ") + stbi_failure_reason());
  Image img;
  img.Width = w;
  img.Height = h;
  // Copies w * h * 4 bytes into the image's own vector.
  img.Pixels.assign(pixels.get(), pixels.get() + size_t(w) * h * 4);
  return img;
}

base::Result<Image> ResizeCatmullRom(const Image& src, int width, int height) {
  // Zero or negative sizes on either side fail before reaching the resizer.
  if (width <= 0 || height <= 0 || src.Width <= 0 || src.Height <= 0) {
    return base::Error::Fail("resize: empty image");
  }
  Image out;
  out.Width = width;
  out.Height = height;
  out.Pixels.resize(size_t(width) * height * 4);
  // Straight alpha: colours are weighted by alpha while filtering, so that
  // transparent pixels do not darken the edges.
  int ok = stbir_resize_uint8_generic(src.Pixels.data(), src.Width, src.Height, src.Width * 4,
                                      out.Pixels.data(), width, height, width * 4, 4, 3, 0,
                                      STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM,
                                      STBIR_COLORSPACE_SRGB, nullptr);
  if (!ok) return base::Error::Fail("resize: failed");
  return out;
}

}  // namespace kd::ui
