// window_icon_windows.h - the kept icon images as the window's icons.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace kd::shell {

struct iconDeleter {
  void operator()(HICON h) const { DestroyIcon(h); }
};
using iconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, iconDeleter>;

/// The icons a window shows; they must outlive its use of them.
struct windowIconSet {
  iconHandle small;
  iconHandle big;
};

/// Makes icons of the system's small and big icon sizes at dpi from the
/// images SetWindowIcon kept and sets them with WM_SETICON. Without images
/// the window keeps its class icon and the set is empty.
windowIconSet applyWindowIcons(::HWND h, int dpi);

/// The class icon: the executable's icon group "IDI_ICON1", else its icon 1;
/// null when it has neither.
HICON classIcon(HINSTANCE module);

}  // namespace kd::shell
