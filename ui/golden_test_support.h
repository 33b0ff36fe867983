// golden_test_support.h - test support: a rendered image against a stored PNG.
//
// The image is compared pixel by pixel with <folder>/<name>.png, allowing a
// difference of 2 per channel. With KD_UPDATE_GOLDENS set the image is stored
// instead; look at it before committing it.
#pragma once

#include <string>

#include "ui/image.h"

namespace kd::ui {

void ExpectGolden(const std::string& folder, const std::string& name, const Image& img);

}  // namespace kd::ui
