// d3d11_context_windows.cpp - the Direct3D 11 GPU context: a device and a
// DXGI swap chain on the window, and a render target on its back buffer.
#include <d3d11.h>
#include <dxgi.h>

#include <utility>

#include "base/com_ref.h"
#include "shell/d3d11_context_windows.h"
#include "shell/window_windows.h"
#include "ui/d3d11_result_windows.h"

namespace kd::shell {

namespace {

using base::ComRef;

using ui::CallError;

// A context over one device, its immediate context and a swap chain on the window. Refresh makes
// the view on the back buffer again when the window's size changes, Lock binds that view and
// Present shows the frame.
class d3d11Context final : public context {
 public:
  d3d11Context(nativeWindow& win, ComRef<ID3D11Device> dev, ComRef<ID3D11DeviceContext> ctx,
               ComRef<IDXGISwapChain> swchain)
      : win(&win), dev(std::move(dev)), ctx(std::move(ctx)), swchain(std::move(swchain)) {}

  ui::GPUAPI API() const override { return ui::Direct3D11{dev.Get()}; }

  base::Error Lock() override {
    // Binds the view as the only output, with no depth buffer; before the first successful Refresh
    // the view is null.
    ID3D11RenderTargetView* views[1] = {renderTarget.Get()};
    ctx->OMSetRenderTargets(1, views, nullptr);
    return {};
  }

  base::Error Present() override {
    // A sync interval of one waits for the vertical blank; an occluded window counts as success.
    return mapResult("IDXGISwapChainPresent", swchain->Present(1, 0));
  }

  base::Error Refresh() override {
    ui::ImagePoint size = win->Handle().size;
    // Nothing is done while a view exists and the window's size matches the size the buffers were
    // last made for.
    if (renderTarget && size.X == width && size.Y == height) return {};
    // The view holds a reference to the back buffer, and it has to be released before
    // ResizeBuffers can resize.
    releaseFBO();
    // Zero width and height take the size from the output window, while zero count and an unknown
    // format keep what the buffers already have.
    HRESULT hr = swchain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0);
    if (hr == DXGI_STATUS_OCCLUDED) return {};  // tried again at the next Refresh
    if (auto err = mapResult("IDXGISwapChainResizeBuffers", hr)) return err;
    // The size is recorded only after a successful resize; while the view stays empty, the next
    // Refresh tries again.
    width = size.X;
    height = size.Y;
    ComRef<ID3D11Texture2D> buffer;
    hr = swchain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(buffer.Out()));
    if (FAILED(hr)) return CallError("IDXGISwapChainGetBuffer", hr);
    hr = dev->CreateRenderTargetView(buffer.Get(), nullptr, renderTarget.Out());
    if (FAILED(hr)) return CallError("DeviceCreateRenderTargetView", hr);
    return {};
  }

  // Releases in the reverse order of creation; afterwards every reference is null and the size is
  // zero.
  void Release() override {
    releaseFBO();
    swchain.Reset();
    ctx.Reset();
    dev.Reset();
    win = nullptr;
    width = height = 0;
  }

  // The current view, which is null until a Refresh succeeds.
  base::Result<ui::RenderTarget> RenderTarget() override {
    return ui::RenderTarget{ui::Direct3D11RenderTarget{renderTarget.Get()}};
  }

  void Unlock() override {}

 private:
  // Occlusion and every success code give no error; device loss maps to ErrDeviceLost, so callers
  // can tell it apart from other failures.
  static base::Error mapResult(const char* call, HRESULT hr) {
    if (hr == DXGI_STATUS_OCCLUDED || SUCCEEDED(hr)) return {};
    if (ui::IsDeviceLoss(hr)) return ErrDeviceLost();
    return CallError(call, hr);
  }

  void releaseFBO() { renderTarget.Reset(); }

  // Declared in the order they are made, so that destruction releases the
  // view first and the device last, as Release does.
  nativeWindow* win;
  ComRef<ID3D11Device> dev;
  ComRef<ID3D11DeviceContext> ctx;
  ComRef<IDXGISwapChain> swchain;
  ComRef<ID3D11RenderTargetView> renderTarget;  // none until the first Refresh
  int width = 0, height = 0;
};

// Walks from the device through its adapter to the factory that made it, so the swap chain comes
// from the device's own factory.
base::Result<ComRef<IDXGISwapChain>> createSwapChain(ID3D11Device* dev, HWND hwnd) {
  ComRef<IDXGIDevice> dxgiDev;
  HRESULT hr = dev->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(dxgiDev.Out()));
  if (FAILED(hr)) return WrapError("NewContext", CallError("QueryInterface", hr));
  ComRef<IDXGIAdapter> adapter;
  hr = dxgiDev->GetAdapter(adapter.Out());
  if (FAILED(hr)) return WrapError("NewContext", CallError("GetAdapter", hr));
  ComRef<IDXGIFactory> factory;
  hr = adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(factory.Out()));
  if (FAILED(hr)) return WrapError("NewContext", CallError("GetParent", hr));
  // The zeroed description leaves width and height at 0, so the buffers take the window's client
  // size: one sRGB buffer, no multisampling, windowed, contents discarded after each present.
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = hwnd;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  ComRef<IDXGISwapChain> swchain;
  hr = factory->CreateSwapChain(dev, &desc, swchain.Out());
  if (FAILED(hr)) return WrapError("NewContext", CallError("CreateSwapChain", hr));
  return swchain;
}

}  // namespace

base::Result<std::unique_ptr<context>> newD3D11Context(nativeWindow& win) {
  ComRef<ID3D11Device> dev;
  ComRef<ID3D11DeviceContext> ctx;
  D3D_FEATURE_LEVEL level{};
  // A null adapter with the hardware driver picks the default adapter; with no flags and no
  // feature-level list, the runtime uses its default levels.
  HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                 D3D11_SDK_VERSION, dev.Out(), &level, ctx.Out());
  if (FAILED(hr)) return WrapError("NewContext", CallError("D3D11CreateDevice", hr));
  auto swchain = createSwapChain(dev.Get(), win.Handle().hwnd);
  // The swap-chain error comes already wrapped and is passed on as it is; the device and context
  // are released by their references.
  if (!swchain.ok()) return swchain.error();
  return std::unique_ptr<context>(
      std::make_unique<d3d11Context>(win, std::move(dev), std::move(ctx), std::move(*swchain)));
}

}  // namespace kd::shell
