// font_data.cpp - embeds the font files at build time.
//
// font_data.S includes the files' bytes; the build passes their paths and
// rebuilds it when they change.
#include "ui/font_data.h"

extern "C" const uint8_t kd_ui_noto_sans_regular_begin[];
extern "C" const uint8_t kd_ui_noto_sans_regular_end[];
extern "C" const uint8_t kd_ui_noto_sans_bold_begin[];
extern "C" const uint8_t kd_ui_noto_sans_bold_end[];

namespace kd::ui {

std::span<const uint8_t> NotoSansRegular() {
  return {kd_ui_noto_sans_regular_begin, kd_ui_noto_sans_regular_end};
}

std::span<const uint8_t> NotoSansBold() {
  return {kd_ui_noto_sans_bold_begin, kd_ui_noto_sans_bold_end};
}

}  // namespace kd::ui
