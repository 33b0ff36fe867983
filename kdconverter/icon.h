// icon.h - the window-icon images, made once at start-up from the embedded
// icon picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ui/image.h"

namespace kd::app {

/// The sizes handed to the window shell, in this order.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

/// The embedded PNG's bytes.
std::span<const uint8_t> embeddedIcon();

/// One premultiplied RGBA image per size, resampled from `png` with the
/// Catmull-Rom kernel; none when the PNG cannot be decoded.
std::vector<ui::Image> iconImages(std::span<const uint8_t> png);

/// Hands the images of the embedded icon to the window shell.
void applyWindowIcon();

}  // namespace kd::app
