// window_icon_windows.cpp - window icons from the kept RGBA images.
#include "shell/window_icon_windows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "shell/drop_target.h"
#include "shell/system_library_windows.h"

namespace kd::shell {
namespace {

using GetSystemMetricsForDpiFunc = int(WINAPI*)(int, UINT);

int metricForDpi(int index, int dpi) {
  // The lookup happens once; without GetSystemMetricsForDpi the 96-dpi metric is scaled, so 16 at
  // 144 dpi gives 24.
  static const auto forDpi =
      systemProc<GetSystemMetricsForDpiFunc>("user32.dll", "GetSystemMetricsForDpi");
  if (forDpi != nullptr) return forDpi(index, UINT(dpi));
  return MulDiv(GetSystemMetrics(index), dpi, 96);
}

// The smallest image at least `size` wide, else the largest one.
const ui::Image* bestImage(const std::vector<ui::Image>& images, int size) {
  const ui::Image* best = nullptr;
  // Widths 16, 48, 32 with size 24: 16 is taken first, 48 replaces it as the first that fits, and
  // 32 replaces 48 as a narrower fit, so 32 wins.
  for (const ui::Image& im : images) {
    bool fits = im.Width >= size;
    if (best == nullptr) {
      best = &im;
    } else if (fits && (best->Width < size || im.Width < best->Width)) {
      best = &im;
    } else if (!fits && best->Width < size && im.Width > best->Width) {
      best = &im;
    }
  }
  return best;
}

struct bitmapDeleter {
  void operator()(HBITMAP b) const { DeleteObject(b); }
};
using bitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, bitmapDeleter>;

// The images are premultiplied; an icon's 32-bit colour carries straight
// alpha, in BGRA order.
iconHandle makeIcon(const ui::Image& im) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = im.Width;
  bi.bmiHeader.biHeight = -im.Height;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // Checked before any bitmap is made, so a short pixel buffer yields null without creating GDI
  // objects.
  if (im.Pixels.size() < size_t(im.Width) * size_t(im.Height) * 4) return nullptr;
  void* bits = nullptr;
  bitmapHandle color(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color || bits == nullptr) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  const size_t pixels = size_t(im.Width) * size_t(im.Height);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &im.Pixels[i * 4];
    uint8_t a = p[3];
    auto straight = [a](uint8_t c) {
      // Undoes premultiplication with rounding: c=64, a=128 gives (16320+64)/128 = 128; min caps
      // at 255, and a fully transparent pixel stays black.
      return a == 0 ? uint8_t(0) : uint8_t(std::min(255, (c * 255 + a / 2) / a));
    };
    // The source is RGBA, so red and blue swap places here.
    out[i * 4 + 0] = straight(p[2]);
    out[i * 4 + 1] = straight(p[1]);
    out[i * 4 + 2] = straight(p[0]);
    out[i * 4 + 3] = a;
  }
  // The alpha channel decides; the mask lets everything through.
  std::vector<uint8_t> maskBits(size_t((im.Width + 15) / 16 * 2) * size_t(im.Height), 0);
  // Each mask row is padded to 16 bits: width 20 gives (20+15)/16*2 = 4 bytes a row, all zero.
  bitmapHandle mask(CreateBitmap(im.Width, im.Height, 1, 1, maskBits.data()));
  if (!mask) return nullptr;
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color.get();
  info.hbmMask = mask.get();
  // Both bitmap handles delete their bitmaps on return; the icon keeps its own copies of them.
  return iconHandle(CreateIconIndirect(&info));
}

iconHandle iconOfSize(const std::vector<ui::Image>& images, int size) {
  const ui::Image* src = bestImage(images, size);
  // A size of zero or less yields no icon even when images exist.
  if (src == nullptr || size <= 0) return nullptr;
  // An exact square match skips resampling; otherwise the chosen image is scaled to size by size,
  // which also squares a non-square source.
  if (src->Width == size && src->Height == size) return makeIcon(*src);
  base::Result<ui::Image> resized = ui::ResizeCatmullRom(*src, size, size);
  if (!resized) return nullptr;
  return makeIcon(*resized);
}

}  // namespace

windowIconSet applyWindowIcons(::HWND h, int dpi) {
  // Works on a copy, so SetWindowIcon can run on another thread meanwhile.
  std::vector<ui::Image> images = windowIcons();
  windowIconSet set;
  if (images.empty()) return set;
  set.small = iconOfSize(images, metricForDpi(SM_CXSMICON, dpi));
  set.big = iconOfSize(images, metricForDpi(SM_CXICON, dpi));
  // Only icons that were made are sent; the returned set still owns them and must outlive the
  // window's use.
  if (set.small) SendMessageW(h, WM_SETICON, ICON_SMALL, LPARAM(set.small.get()));
  if (set.big) SendMessageW(h, WM_SETICON, ICON_BIG, LPARAM(set.big.get()));
  return set;
}

HICON classIcon(HINSTANCE module) {
  constexpr UINT kFlags = LR_DEFAULTSIZE | LR_SHARED;
  HANDLE icon = LoadImageW(module, L"IDI_ICON1", IMAGE_ICON, 0, 0, kFlags);
  // The fallback is resource id 1; with LR_SHARED the system owns the loaded icon, so the caller
  // must not destroy it.
  if (icon == nullptr) icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, kFlags);
  return static_cast<HICON>(icon);
}

}  // namespace kd::shell
