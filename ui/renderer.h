// renderer.h - renders OpLists into a GPU context's render target.
//
// The frame is drawn on the CPU by the Rasterizer and then handed to the
// target: on Direct3D 11 copied onto the back buffer of the render-target
// view, on OpenGL ES uploaded as a texture and drawn as a full-screen quad
// with the context current on the calling thread. Once the target shows a
// frame, the next is drawn only where its items differ from that frame's,
// and handed over only where its pixels differ.
#pragma once

#include <chrono>
#include <memory>
#include <variant>

#include "base/error.h"
#include "ui/color.h"
#include "ui/geom.h"
#include "ui/ops.h"
#include "ui/render_target.h"

struct ID3D11Device;

namespace kd::ui {

/// OpenGL ES: draws with the context current on the calling thread.
struct OpenGLES {};
struct Direct3D11 {
  ID3D11Device* Device = nullptr;
};
using GPUAPI = std::variant<OpenGLES, Direct3D11>;

/// The error of a lost GPU device, "GPU device lost": new GPU objects are
/// needed.
base::Error DeviceLostError();
/// True for a failure of the device-lost kind, whatever its text says; the
/// one test of it for the renderer and the window shell.
bool IsDeviceLost(const base::Error& err);

/// What the last Frame did.
struct FrameStats {
  /// Whether the target received anything: a frame equal to the one before
  /// on the same target leaves it as it was, and nothing need be presented.
  bool Changed = true;
  ImageRect Damage;  // the pixels copied to the target
  ImageRect Drawn;   // the pixels rasterised; empty when no item changed
  /// Raster: comparing the items, drawing and comparing the pixels drawn;
  /// Upload: handing them to the target.
  std::chrono::nanoseconds Raster{}, Upload{};
};

class Presenter;

class Renderer {
 public:
  /// Makes a renderer for the API; for OpenGL ES a context must be current.
  static base::Result<std::unique_ptr<Renderer>> New(const GPUAPI& api);
  virtual ~Renderer() = default;

  /// The colour with which the next frames are cleared.
  virtual void Clear(Color color) = 0;
  /// Draws `ops` at `size` pixels into `target`.
  virtual base::Error Frame(const OpList& ops, const RenderTarget& target, ImagePoint size) = 0;
  /// Frees the GPU objects; call with the context locked. Frame fails after.
  virtual void Release() = 0;
  /// The target's content is unknown (new buffers, a repaint): the next
  /// Frame copies the whole frame to it.
  virtual void Forget() = 0;
  virtual FrameStats LastFrame() const = 0;
};

/// The CPU renderer over `presenter`: New gives it the API's, tests their own.
std::unique_ptr<Renderer> NewCpuRenderer(std::unique_ptr<Presenter> presenter);

}  // namespace kd::ui
