// window_icon.cpp - the kept window-icon images.
#include <mutex>

#include "shell/drop_target.h"

namespace kd::shell {
namespace {

std::mutex iconMu;
std::vector<ui::Image>& keptIcons() {
  static std::vector<ui::Image> icons;
  return icons;
}

}  // namespace

void SetWindowIcon(std::vector<ui::Image> images) {
  // Images with no width or height are dropped before locking, so a set holding only such images
  // clears the kept icons and applyWindowIcons then sends no icons.
  std::erase_if(images, [](const ui::Image& im) { return im.Width <= 0 || im.Height <= 0; });
  std::lock_guard lock(iconMu);
  keptIcons() = std::move(images);
}

std::vector<ui::Image> windowIcons() {
  std::lock_guard lock(iconMu);
  // Returns a copy under the lock, so callers read it without holding the mutex.
  return keptIcons();
}

}  // namespace kd::shell
