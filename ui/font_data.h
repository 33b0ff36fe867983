// font_data.h - the font files embedded into the program.
#pragma once

#include <cstdint>
#include <span>

namespace kd::ui {

std::span<const uint8_t> NotoSansRegular();
std::span<const uint8_t> NotoSansBold();

}  // namespace kd::ui
