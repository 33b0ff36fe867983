// render_check_test_support.h - test support: frames drawn the incremental
// way against full renders of the same ops.
//
// The renderer presents into an ImageTarget, which keeps the pixels a GPU
// target would hold after each Present. After every frame those pixels must
// equal, byte for byte, a fresh Rasterizer's full render of the same ops.
#pragma once

#include <memory>
#include <string>

#include "ui/image.h"
#include "ui/ops.h"
#include "ui/presenter.h"
#include "ui/renderer.h"

namespace kd::ui {

/// What a target received: kept by the test, filled by its presenter.
struct ImageTarget {
  Image Pixels;  // what the target shows
  int Presents = 0;
  ImageRect LastDamage;
  bool FailNext = false;  // the next Present fails, copying nothing
};

/// A presenter that copies each damaged rectangle into an ImageTarget.
std::unique_ptr<Presenter> NewImagePresenter(std::shared_ptr<ImageTarget> target);

class RenderCheck {
 public:
  explicit RenderCheck(Color clear = Rgb(0xFFFFFF));

  /// Draws `ops` at `size` through the renderer and expects the target to
  /// show exactly a full render of them; `what` names the frame in failures.
  FrameStats Frame(const OpList& ops, ImagePoint size, const std::string& what,
                   const RenderTarget& target = OpenGLESRenderTarget{});

  /// Clears the renderer's next frames, and the full renders, with `clear`.
  void SetClear(Color clear);
  ui::Renderer& Renderer() { return *renderer_; }
  ImageTarget& Target() { return *target_; }

 private:
  Color clear_;
  std::shared_ptr<ImageTarget> target_ = std::make_shared<ImageTarget>();
  std::unique_ptr<ui::Renderer> renderer_;
};

/// The first pixel in which `a` and `b` differ, as text; empty when equal.
std::string FirstDifference(const Image& a, const Image& b);

}  // namespace kd::ui
