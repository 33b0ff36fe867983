// d3d11_presenter_windows_test.cpp - the Direct3D 11 presenter.
//
// The frame goes onto an sRGB render-target texture, which is read back
// through a staging copy and must equal the CPU image. Direct3D under Wine
// needs an X display; without one the test fails.
#include <d3d11.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "base/com_ref.h"
#include "ui/presenter_test_scene.h"
#include "ui/raster.h"
#include "ui/renderer.h"

namespace kd::ui {
namespace {

using base::ComRef;

// A render-target texture as the swap chain's back buffer, read back through
// a staging copy.
class Target {
 public:
  explicit Target(ImagePoint size) : size_(size) {
    HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                   D3D11_SDK_VERSION, dev_.Out(), nullptr, ctx_.Out());
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    if (FAILED(hr)) return;
    desc_.Width = size.X;
    desc_.Height = size.Y;
    desc_.MipLevels = 1;
    desc_.ArraySize = 1;
    desc_.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    desc_.SampleDesc.Count = 1;
    desc_.Usage = D3D11_USAGE_DEFAULT;
    desc_.BindFlags = D3D11_BIND_RENDER_TARGET;
    EXPECT_TRUE(SUCCEEDED(dev_->CreateTexture2D(&desc_, nullptr, texture_.Out())));
    EXPECT_TRUE(SUCCEEDED(dev_->CreateRenderTargetView(texture_.Get(), nullptr, view_.Out())));
  }
  ID3D11Device* Device() const { return dev_.Get(); }
  Direct3D11RenderTarget RenderTarget() const { return {view_.Get()}; }
  // Clears the texture to black, as a discarded back buffer may be.
  void Discard() {
    const float black[4] = {0, 0, 0, 1};
    ctx_->ClearRenderTargetView(view_.Get(), black);
  }

  // Bytes that differ from the CPU image of `ops`.
  int Mismatches(const OpList& ops) {
    D3D11_TEXTURE2D_DESC desc = desc_;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComRef<ID3D11Texture2D> staging;
    EXPECT_TRUE(SUCCEEDED(dev_->CreateTexture2D(&desc, nullptr, staging.Out())));
    ctx_->CopyResource(staging.Get(), texture_.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_TRUE(SUCCEEDED(ctx_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)));
    if (mapped.pData == nullptr) return -1;
    Image cpu;
    Rasterizer().Render(ops, size_, Rgb(0xFFFFFF), cpu);
    int mismatches = 0;
    for (int y = 0; y < size_.Y; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch;
      for (int x = 0; x < size_.X * 4; ++x) {
        if (row[x] != cpu.Pixels[size_t(y) * size_.X * 4 + x]) ++mismatches;
      }
    }
    ctx_->Unmap(staging.Get(), 0);
    return mismatches;
  }

 private:
  ImagePoint size_;
  ComRef<ID3D11Device> dev_;
  ComRef<ID3D11DeviceContext> ctx_;
  D3D11_TEXTURE2D_DESC desc_{};
  ComRef<ID3D11Texture2D> texture_;
  ComRef<ID3D11RenderTargetView> view_;
};

// A device and a target of `size`, made once the display is known to be there.
class D3D11PresenterOnTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display for Direct3D";
    made_.emplace(size);
    ASSERT_NE(made_->Device(), nullptr);
  }
  Target& target() { return *made_; }

  const ImagePoint size{64, 48};

 private:
  std::optional<Target> made_;
};

TEST_F(D3D11PresenterOnTarget, ReadsBackTheCPUImage) {
  OpList ops;
  PresenterScene(ops);
  auto renderer = Renderer::New(Direct3D11{target().Device()});
  ASSERT_TRUE(renderer.ok()) << renderer.error().text();
  (*renderer)->Clear(Rgb(0xFFFFFF));
  base::Error err = (*renderer)->Frame(ops, target().RenderTarget(), size);
  ASSERT_TRUE(err.ok()) << err.text();
  EXPECT_TRUE((*renderer)->LastFrame().Changed);
  EXPECT_EQ((*renderer)->LastFrame().Damage, (ImageRect{{0, 0}, size}));
  EXPECT_EQ(target().Mismatches(ops), 0);
  (*renderer)->Release();
}

// A frame that differs in a corner uploads that corner alone, and the whole
// frame still reaches a back buffer whose content was discarded; an equal
// frame changes nothing and copies nothing.
TEST_F(D3D11PresenterOnTarget, UploadsOnlyWhatChangedAndSkipsAnEqualFrame) {
  auto renderer = Renderer::New(Direct3D11{target().Device()});
  ASSERT_TRUE(renderer.ok()) << renderer.error().text();
  Renderer& r = **renderer;
  r.Clear(Rgb(0xFFFFFF));
  OpList first;
  PresenterScene(first);
  ASSERT_TRUE(r.Frame(first, target().RenderTarget(), size).ok());

  OpList second;
  PresenterScene(second);
  second.SetColor(Rgb(0x10A030));
  {
    StackGuard c = second.PushClipRect({{50, 30}, {58, 40}});
    second.Paint();
  }
  target().Discard();
  ASSERT_TRUE(r.Frame(second, target().RenderTarget(), size).ok());
  FrameStats stats = r.LastFrame();
  EXPECT_TRUE(stats.Changed);
  EXPECT_EQ(stats.Damage, (ImageRect{{50, 30}, {58, 40}}));
  EXPECT_EQ(target().Mismatches(second), 0);

  target().Discard();
  ASSERT_TRUE(r.Frame(second, target().RenderTarget(), size).ok());
  EXPECT_FALSE(r.LastFrame().Changed);
  EXPECT_GT(target().Mismatches(second), 0);  // nothing was copied

  // Told that the target's content is lost, it copies the frame again.
  r.Forget();
  ASSERT_TRUE(r.Frame(second, target().RenderTarget(), size).ok());
  EXPECT_TRUE(r.LastFrame().Changed);
  EXPECT_EQ(target().Mismatches(second), 0);
  r.Release();
}

// The device's reference count, read by taking and giving back one more.
ULONG References(ID3D11Device* dev) {
  dev->AddRef();
  return dev->Release();
}

// The presenter holds references of its own while it draws, and gives every
// one back, whether released or destroyed.
TEST_F(D3D11PresenterOnTarget, GivesBackTheDeviceReferencesItTook) {
  OpList ops;
  PresenterScene(ops);
  const ULONG before = References(target().Device());
  for (bool released : {true, false}) {
    SCOPED_TRACE(released ? "released" : "destroyed");
    auto made = Renderer::New(Direct3D11{target().Device()});
    ASSERT_TRUE(made.ok()) << made.error().text();
    std::unique_ptr<Renderer> renderer = std::move(*made);
    EXPECT_GT(References(target().Device()), before);
    ASSERT_TRUE(renderer->Frame(ops, target().RenderTarget(), size).ok());
    if (released) {
      renderer->Release();
      EXPECT_EQ(References(target().Device()), before);
    }
    renderer.reset();
    EXPECT_EQ(References(target().Device()), before);
  }
}

TEST(D3D11Presenter, NeedsADevice) {
  auto renderer = Renderer::New(Direct3D11{nullptr});
  EXPECT_FALSE(renderer.ok());
}

// Windows here has no OpenGL ES library: the renderer says so.
TEST(GLESPresenter, MissingLibraryIsAnError) {
  auto renderer = Renderer::New(OpenGLES{});
  ASSERT_FALSE(renderer.ok());
  EXPECT_EQ(renderer.error().text().rfind("failed to load libGLESv2.dll: ", 0), 0u)
      << renderer.error().text();
}

}  // namespace
}  // namespace kd::ui
