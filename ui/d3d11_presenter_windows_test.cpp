// d3d11_presenter_windows_test.cpp - the Direct3D 11 presenter.
//
// The frame goes onto an sRGB render-target texture, which is read back
// through a staging copy and must equal the CPU image. Direct3D under Wine
// needs an X display; without one the test fails.
#include <d3d11.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/com_ref.h"
#include "ui/presenter_test_scene.h"
#include "ui/raster.h"
#include "ui/renderer.h"

namespace kd::ui {
namespace {

using base::ComRef;

TEST(D3D11Presenter, ReadsBackTheCPUImage) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display for Direct3D";
  ComRef<ID3D11Device> dev;
  ComRef<ID3D11DeviceContext> ctx;
  HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                 D3D11_SDK_VERSION, dev.Out(), nullptr, ctx.Out());
  ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;

  const ImagePoint size{64, 48};
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = size.X;
  desc.Height = size.Y;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ComRef<ID3D11Texture2D> target;
  ASSERT_TRUE(SUCCEEDED(dev->CreateTexture2D(&desc, nullptr, target.Out())));
  ComRef<ID3D11RenderTargetView> view;
  ASSERT_TRUE(SUCCEEDED(dev->CreateRenderTargetView(target.Get(), nullptr, view.Out())));

  OpList ops;
  PresenterScene(ops);
  auto renderer = Renderer::New(Direct3D11{dev.Get()});
  ASSERT_TRUE(renderer.ok()) << renderer.error().text();
  (*renderer)->Clear(Rgb(0xFFFFFF));
  base::Error err = (*renderer)->Frame(ops, Direct3D11RenderTarget{view.Get()}, size);
  ASSERT_TRUE(err.ok()) << err.text();

  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ComRef<ID3D11Texture2D> staging;
  ASSERT_TRUE(SUCCEEDED(dev->CreateTexture2D(&desc, nullptr, staging.Out())));
  ctx->CopyResource(staging.Get(), target.Get());
  D3D11_MAPPED_SUBRESOURCE mapped{};
  ASSERT_TRUE(SUCCEEDED(ctx->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)));
  Image cpu;
  Rasterizer().Render(ops, size, Rgb(0xFFFFFF), cpu);
  int mismatches = 0;
  for (int y = 0; y < size.Y; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch;
    for (int x = 0; x < size.X * 4; ++x) {
      if (row[x] != cpu.Pixels[size_t(y) * size.X * 4 + x]) ++mismatches;
    }
  }
  ctx->Unmap(staging.Get(), 0);
  EXPECT_EQ(mismatches, 0);
  (*renderer)->Release();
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
