// renderer.cpp - CPU rasterising with a GPU presenter.
#include "ui/renderer.h"

#include <utility>

#include "ui/damage.h"
#include "ui/presenter.h"
#include "ui/raster.h"

namespace kd::ui {

base::Error DeviceLostError() { return base::Error::Fail("GPU device lost"); }

bool IsDeviceLost(const base::Error& err) { return err == DeviceLostError(); }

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

class CpuRenderer : public Renderer {
 public:
  explicit CpuRenderer(std::unique_ptr<Presenter> presenter) : presenter_(std::move(presenter)) {}
  ~CpuRenderer() override { Release(); }

  void Clear(Color color) override { clear_ = color; }

  base::Error Frame(const OpList& ops, const RenderTarget& target, ImagePoint size) override {
    if (!presenter_) return base::Error::Fail("renderer released");
    const Clock::time_point start = Clock::now();
    raster_.Render(ops, size, clear_, next_);
    const Clock::time_point drawn = Clock::now();
    stats_ = FrameStats{};
    stats_.Raster = drawn - start;
    const bool known = shown_ && SameTarget(target, target_);
    stats_.Damage =
        known ? ChangedRect(frame_, next_) : ImageRect{{0, 0}, {next_.Width, next_.Height}};
    std::swap(frame_, next_);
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
  Image frame_;  // what the target shows, once shown_
  Image next_;
  bool shown_ = false;
  RenderTarget target_;
  Color clear_{0, 0, 0, 255};
  FrameStats stats_;
};

}  // namespace

base::Result<std::unique_ptr<Renderer>> Renderer::New(const GPUAPI& api) {
  base::Result<std::unique_ptr<Presenter>> presenter =
      std::holds_alternative<OpenGLES>(api) ? NewGLESPresenter()
                                            : NewD3D11Presenter(std::get<Direct3D11>(api).Device);
  if (!presenter) return presenter.error();
  return std::unique_ptr<Renderer>(std::make_unique<CpuRenderer>(std::move(*presenter)));
}

}  // namespace kd::ui
