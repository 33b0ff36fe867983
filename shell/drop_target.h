// drop_target.h - the public switches of the desktop shell's file drop and of
// the window's icon images.
#pragma once

#include <vector>

#include "ui/image.h"

namespace kd::shell {

/// Any thread: switches the window's acceptance of dropped files. Before the
/// first window exists it does nothing; windows start with dropping on.
void SetDropTarget(bool on);

/// Any thread: keeps the application's icon images (square, premultiplied
/// RGBA) for the windows made afterwards. Empty images are skipped.
void SetWindowIcon(std::vector<ui::Image> images);

/// The images the last SetWindowIcon kept, in the order given.
std::vector<ui::Image> windowIcons();

}  // namespace kd::shell
