// damage.h - where two frames differ.
#pragma once

#include "ui/geom.h"
#include "ui/image.h"

namespace kd::ui {

/// The smallest rectangle holding every pixel in which `before` and `after`
/// differ: empty when they are equal, the whole of `after` when their sizes
/// differ.
ImageRect ChangedRect(const Image& before, const Image& after);

/// The same for a `before` that holds only a part of a frame, the part of
/// `after` at `at` of before's size, which must lie within `after`; the
/// rectangle is in after's pixels.
ImageRect ChangedRect(const Image& before, const Image& after, ImagePoint at);

}  // namespace kd::ui
