// render_target.h - where a GPU context wants the frame drawn.
#pragma once

#include <cstdint>
#include <variant>

struct ID3D11RenderTargetView;

namespace kd::ui {

struct OpenGLESRenderTarget {
  uint32_t Framebuffer = 0;  // 0: the surface's default framebuffer
};
struct Direct3D11RenderTarget {
  ID3D11RenderTargetView* View = nullptr;
};
using RenderTarget = std::variant<OpenGLESRenderTarget, Direct3D11RenderTarget>;

/// False for a target with nothing to draw into: a Direct3D 11 context keeps
/// no view after a resize while the window is occluded.
inline bool HasSurface(const RenderTarget& target) {
  const auto* d3d = std::get_if<Direct3D11RenderTarget>(&target);
  return d3d == nullptr || d3d->View != nullptr;
}

}  // namespace kd::ui
