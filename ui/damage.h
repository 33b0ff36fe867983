// damage.h - where two frames differ.
#pragma once

#include "ui/geom.h"
#include "ui/image.h"

namespace kd::ui {

/// The smallest rectangle holding every pixel in which `before` and `after`
/// differ: empty when they are equal, the whole of `after` when their sizes
/// differ.
ImageRect ChangedRect(const Image& before, const Image& after);

}  // namespace kd::ui
