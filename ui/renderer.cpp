// renderer.cpp - CPU rasterising with a GPU presenter.
#include "ui/renderer.h"

#include <cstring>
#include <utility>

#include "ui/damage.h"
#include "ui/frame_diff.h"
#include "ui/paint_items.h"
#include "ui/presenter.h"
#include "ui/raster.h"

namespace kd::ui {

base::Error DeviceLostError() {
  return base::Error::Fail("GPU device lost", base::ErrorKind::DeviceLost);
}

bool IsDeviceLost(const base::Error& err) { return err.kind() == base::ErrorKind::DeviceLost; }

namespace {

using Clock = std::chrono::steady_clock;

bool SameTarget(const RenderTarget& a, const RenderTarget& b) {
  if (a.index() != b.index()) return false;
  if (const auto* d = std::get_if<Direct3D11RenderTarget>(&a)) {
    return d->View == std::get<Direct3D11RenderTarget>(b).View;
  }
  return std::get<OpenGLESRenderTarget>(a).Framebuffer ==
         std::get<OpenGLESRenderTarget>(b).Framebuffer;
}

// Copies the pixels of `r` out of `from`.
void CopyOut(const Image& from, ImageRect r, Image& to) {
  to.Width = r.Dx();
  to.Height = r.Dy();
  to.Pixels.resize(size_t(to.Width) * to.Height * 4);
  const size_t row = size_t(to.Width) * 4;
  for (int y = 0; y < to.Height; ++y) {
    std::memcpy(&to.Pixels[y * row], &from.Pixels[(size_t(r.Min.Y + y) * from.Width + r.Min.X) * 4],
                row);
  }
}

class CpuRenderer : public Renderer {
 public:
  explicit CpuRenderer(std::unique_ptr<Presenter> presenter) : presenter_(std::move(presenter)) {}
  ~CpuRenderer() override { Release(); }

  void Clear(Color color) override { clear_ = color; }

  base::Error Frame(const OpList& ops, const RenderTarget& target, ImagePoint size) override {
    if (!presenter_) return base::Error::Fail("renderer released");
    const Clock::time_point start = Clock::now();
    size = {std::max(0, size.X), std::max(0, size.Y)};
    next_.Build(ops);
    stats_ = FrameStats{};
    // frame_ holds what the target shows, drawn from items_: redraw only
    // where the items changed, then hand over only the pixels that did.
    const bool known = shown_ && SameTarget(target, target_) &&
                       size == ImagePoint{frame_.Width, frame_.Height} && clear_ == drawnClear_;
    if (known) {
      stats_.Drawn = diff_.Damage(items_, next_, size);
      if (!stats_.Drawn.Empty()) {
        CopyOut(frame_, stats_.Drawn, before_);
        raster_.RenderRegion(ops, stats_.Drawn, clear_, frame_);
        stats_.Damage = ChangedRect(before_, frame_, stats_.Drawn.Min);
      }
    } else {
      raster_.Render(ops, size, clear_, frame_);
      drawnClear_ = clear_;
      stats_.Drawn = stats_.Damage = ImageRect{{0, 0}, size};
    }
    std::swap(items_, next_);
    const Clock::time_point drawn = Clock::now();
    stats_.Raster = drawn - start;
    if (stats_.Damage.Empty()) {
      stats_.Changed = false;
      return {};
    }
    // Until the presenter has succeeded the target's content is unknown.
    shown_ = false;
    base::Error err = presenter_->Present(frame_, stats_.Damage, target);
    stats_.Upload = Clock::now() - drawn;
    if (err) return err;
    shown_ = true;
    target_ = target;
    return {};
  }

  void Release() override {
    if (presenter_) presenter_->Release();
    presenter_.reset();
    shown_ = false;
  }

  void Forget() override { shown_ = false; }

  FrameStats LastFrame() const override { return stats_; }

 private:
  std::unique_ptr<Presenter> presenter_;
  Rasterizer raster_;
  FrameDiff diff_;
  Image frame_;       // what the target shows, once shown_
  PaintItems items_;  // what frame_ was drawn from
  PaintItems next_;   // the items of the frame being drawn
  Image before_;      // frame_'s pixels of the region being redrawn
  Color drawnClear_;  // the colour frame_ was cleared with
  bool shown_ = false;
  RenderTarget target_;
  Color clear_{0, 0, 0, 255};
  FrameStats stats_;
};

}  // namespace

std::unique_ptr<Renderer> NewCpuRenderer(std::unique_ptr<Presenter> presenter) {
  return std::make_unique<CpuRenderer>(std::move(presenter));
}

base::Result<std::unique_ptr<Renderer>> Renderer::New(const GPUAPI& api) {
  base::Result<std::unique_ptr<Presenter>> presenter =
      std::holds_alternative<OpenGLES>(api) ? NewGLESPresenter()
                                            : NewD3D11Presenter(std::get<Direct3D11>(api).Device);
  if (!presenter) return presenter.error();
  return NewCpuRenderer(std::move(*presenter));
}

}  // namespace kd::ui
