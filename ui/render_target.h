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

}  // namespace kd::ui
