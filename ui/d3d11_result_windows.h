// d3d11_result_windows.h - what a Direct3D 11 or DXGI result code means to
// the toolkit and the window shell: a lost device, or a failure worded as the
// call's name and the code in hexadecimal.
#pragma once

#include <dxgi.h>
#include <windows.h>

#include <cstdio>

#include "base/error.h"

namespace kd::ui {

// D3DDDIERR_DEVICEREMOVED: a display driver's own word for a removed device,
// which Present can pass up. Its header belongs to the driver kit, not the SDK.
inline constexpr HRESULT kDriverDeviceRemoved = HRESULT(0x88760870);

/// The codes after which the device has to be made again.
inline bool IsDeviceLoss(HRESULT hr) {
  return hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET ||
         hr == kDriverDeviceRemoved;
}

/// "<call>: 0x<code>", for a failed call.
inline base::Error CallError(const char* call, HRESULT hr) {
  char buf[96];
  std::snprintf(buf, sizeof(buf), "%s: 0x%08lx", call, static_cast<unsigned long>(hr));
  return base::Error::Fail(buf);
}

}  // namespace kd::ui
