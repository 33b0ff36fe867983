// renderer.cpp - CPU rasterising with a GPU presenter.
#include "ui/renderer.h"

#include "ui/presenter.h"
#include "ui/raster.h"

namespace kd::ui {

base::Error DeviceLostError() { return base::Error::Fail("GPU device lost"); }

bool IsDeviceLost(const base::Error& err) { return err == DeviceLostError(); }

namespace {

class CpuRenderer : public Renderer {
 public:
  explicit CpuRenderer(std::unique_ptr<Presenter> presenter) : presenter_(std::move(presenter)) {}
  ~CpuRenderer() override { Release(); }

  void Clear(Color color) override { clear_ = color; }

  base::Error Frame(const OpList& ops, const RenderTarget& target, ImagePoint size) override {
    if (!presenter_) return base::Error::Fail("renderer released");
    raster_.Render(ops, size, clear_, frame_);
    return presenter_->Present(frame_, target);
  }

  void Release() override {
    if (presenter_) presenter_->Release();
    presenter_.reset();
  }

 private:
  std::unique_ptr<Presenter> presenter_;
  Rasterizer raster_;
  Image frame_;
  Color clear_{0, 0, 0, 255};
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
